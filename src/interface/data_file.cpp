/*
 * Writes a record as text and reads it back, with one list of keywords and arrays,
 * `for_each_section`, driving both directions. `write_data` puts the header and the summary before
 * the sections. `read_data` goes line by line, passes over whatever is no keyword, and lets
 * `array_reader` take the array from the stream after a keyword. `save` and `load` wrap the two
 * and turn exceptions into a result.
 */
#include "interface/data_file.hpp"

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <new>
#include <string>
#include <type_traits>

#include "interface/summary.hpp"

namespace quor::brickwork {
namespace {

constexpr int unreadable = -1;
constexpr int no_nodes = -2;
constexpr int out_of_memory = -199;

void for_each_section(auto& data, auto action) {
  action("pos", data.pos);
  action("connectB", data.connectB);
  action("connectE", data.connectE);
  action("isolated_nodes", data.isolated_nodes);
  action("background_mesh", data.background_mesh);
  action("metrics", data.metrics);
  action("connectM", data.connectM);
  action("colors", data.colors);
}

// ---- Writing

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  // Both calls below fill this `tm` instead of a shared static one; Windows takes the arguments
  // the other way round.
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

void write_header(std::ostream& out) {
  const std::tm now = local_time_now();
  out << "QUOR Brickwork(R)\n"
      << "VERSION : " << version() << "\n"
      << "BUILD   : " << __DATE__ << "\n"
      << "RUN     : " << std::put_time(&now, "%a %b %e %H:%M:%S %Y") << "\n\n";
}

template <class T>
void write_array(const dense2D<T>& matrix, std::ostream& out) {
  out << matrix.cols() << " x " << matrix.rows() << "[ ";
  for (unsigned j = 0; j < matrix.cols() && out; ++j) {
    out << "\n     ";
    for (T entry : matrix.col(j)) out << entry << ' ';
  }
  out << "]\n";
}

template <class T>
void write_array(const dense1D<T>& list, std::ostream& out) {
  constexpr unsigned per_line = std::is_floating_point_v<T> ? 6 : 20;
  out << list.size() << '[';
  for (unsigned i = 0; i < list.size() && out; ++i) out << list[i] << ((i + 1) % per_line == 0 ? " \n" : " ");
  out << "]\n";
}

// ---- Reading

/// Reads the array that follows a keyword. An array grows with the values that are really there, so a count in the file
/// never sizes an allocation.
class array_reader {
public:
  // A value takes at least one byte, so a count above the file size cannot be true. The cap at
  // `INT_MAX` suits the `int` that `read` returns.
  array_reader(std::istream& in, std::uintmax_t file_size)
      : in_(in), largest_count_(std::min<std::uintmax_t>(file_size, INT_MAX)) {}

  /// 0, or `unreadable` with the matrix left empty.
  template <class T>
  int read(dense2D<T>& matrix) {
    matrix.clear();
    unsigned cols = 0, rows = 0;
    // Without columns, the rows take no room in the file.
    if (!read_dimension(cols, largest_count_) || !read_dimension(rows, cols == 0 ? INT_MAX : largest_count_))
      return unreadable;
    skip('[');
    dense1D<T> entries;
    // The product is formed in the wider type, as 100000 x 100000 would overflow 32 bits.
    while (entries.size() < std::uintmax_t{rows} * cols)
      if (!read_value(entries)) return unreadable;
    skip(']');
    // The results of `skip` go unused, so a matrix may lack its brackets, but the input must not
    // end before this point.
    if (!in_.good()) return unreadable;

    if (!matrix.resize(rows, cols)) throw std::bad_alloc();
    std::ranges::copy(entries, matrix.as_vector().begin());
    return 0;
  }

  /// The number of values between the brackets, whatever the count before them says, or `unreadable`.
  template <class T>
  int read(dense1D<T>& list) {
    list.clear();
    unsigned count = 0;
    if ((at_digit() && !read_count(count, largest_count_)) || !skip('[')) return unreadable;
    // `skip` takes the bracket only when it comes next, so `3[ 5 7 ]` gives 2. At the end of the
    // file `read_value` fails, which ends the loop.
    while (!skip(']'))
      if (!read_value(list)) return unreadable;
    return static_cast<int>(std::min<unsigned>(list.size(), INT_MAX));
  }

private:
  int next_character() { return (in_ >> std::ws).peek(); }

  bool at_digit() {
    const int next = next_character();
    return next >= '0' && next <= '9';
  }

  bool skip(char wanted) { return next_character() == wanted && in_.ignore(); }

  bool read_count(unsigned& count, std::uintmax_t largest) { return in_ >> count && count <= largest; }

  /// One character of any kind, such as the "x", may stand before it.
  bool read_dimension(unsigned& count, std::uintmax_t largest) {
    // In `12 x 3[` the first call finds a digit and reads 12; the second drops the `x` and reads
    // 3.
    if (!at_digit()) in_.ignore();
    return read_count(count, largest);
  }

  template <class T>
  bool read_value(dense1D<T>& values) {
    T value{};
    if (!(in_ >> value)) return false;
    values.push_back(value);
    return true;
  }

  std::istream& in_;
  std::uintmax_t largest_count_;
};

}  // namespace

void write_data(const mesher::data_type& data, unsigned precision, std::ostream& out) {
  out.imbue(std::locale::classic());
  write_header(out);
  write_info_block(data, out);
  // The number format is set only now, so the summary above is written in the one the stream came
  // with.
  out << "\nDATA\n" << std::scientific;
  out.precision(precision);
  for_each_section(data, [&](const char* keyword, const auto& array) {
    out << '\n' << keyword << '\n';
    write_array(array, out);
  });
}

int read_data(std::istream& in, std::uintmax_t file_size, mesher::data_type& data) {
  in.imbue(std::locale::classic());
  in.exceptions(std::ios::badbit);  // Otherwise the stream takes a failed allocation for the end of the file.
  array_reader reader(in, file_size);
  int result = 0;
  bool has_nodes = false;
  for (std::string line; result >= 0 && std::getline(in, line);) {
    // `load` opens the file in binary mode, so a Windows line ending leaves its carriage return
    // here, and the keyword would not match.
    if (line.ends_with('\r')) line.pop_back();
    for_each_section(data, [&](const char* keyword, auto& array) {
      if (line == keyword) result = reader.read(array);
    });
    if (line == "pos" && result >= 0) has_nodes = true;
  }
  // Without a readable `pos` the answer is `no_nodes`, whatever else went wrong. Otherwise it is
  // the result of the last section read: 0 after a matrix, the number of values after a list, or
  // `unreadable`.
  return has_nodes ? result : no_nodes;
}

bool mesher::data_type::save(const char* path, unsigned precision) const noexcept {
  try {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    write_data(*this, precision, out);
    // Closing flushes the buffer, so a write that fails only now, as on a full disk, still shows
    // in the returned state.
    out.close();
    return out.good();
  } catch (const std::exception&) {
    return false;
  }
}

int mesher::data_type::load(const char* path) noexcept {
  try {
    clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable;
    std::error_code ignored;  // What has no size, such as a pipe, gets the largest.
    return read_data(in, std::filesystem::file_size(path, ignored), *this);
  } catch (const std::bad_alloc&) {
    // This handler has to come first: `std::bad_alloc` is a `std::exception` too and would
    // otherwise be reported as `unreadable`.
    return out_of_memory;
  } catch (const std::exception&) {
    return unreadable;
  }
}

}  // namespace quor::brickwork
