/*
 * Prints the results of a run as text, either to a stream or piece by piece to a caller's handler.
 * The summary functions are templates that ask nothing of their output but `<<`, so a stream and a
 * `handler_output` get the same lines, though with different number formats. `write_summary` fixes
 * the order of the parts. `print_info` adds the histograms, which need the `print` of
 * `handler_output`.
 */
#include "interface/summary.hpp"

#include <cfloat>
#include <cstdio>
#include <ostream>

namespace quor::brickwork {
namespace {

/// A time, a rate or a share, of which a few digits are enough.
struct rough {
  double value;
};

std::ostream& operator<<(std::ostream& out, rough number) { return out << static_cast<float>(number.value); }

/// Hands each text and each number to the caller's handler as a piece of its own.
class handler_output {
public:
  explicit handler_output(mesher::display_handler_type handler) : handler_(handler) {}

  handler_output& operator<<(const char* text) {
    handler_(nullptr, 0, text);
    return *this;
  }
  handler_output& operator<<(unsigned count) { return print("%u", count); }
  handler_output& operator<<(int code) { return print("%d", code); }
  handler_output& operator<<(double measure) { return print("%E", measure); }
  handler_output& operator<<(rough number) { return print("%.2f", number.value); }

  // Formats into a fixed buffer, where `snprintf` cuts off what goes beyond 1023 characters, and
  // passes the result to the overload for text, the one place that calls the handler.
  handler_output& print(const char* format, auto... values) {
    char text[1024];
    std::snprintf(text, sizeof text, format, values...);
    return *this << text;
  }

private:
  mesher::display_handler_type handler_;
};

void write_banner(auto& out) {
  constexpr const char* rule = "****************************************\n";
  out << rule << "*        QUOR Brickwork (" << version() << ")      *\n" << rule;
}

void write_counts(const mesher::data_type& data, auto& out) {
  out << "Hard nodes      : " << data.hard_nodes_total << " (" << data.hard_nodes_in << " in)\n";
  out << "Hard edges      : " << data.hard_edges_total << " (" << data.hard_edges_in << " in)\n";
  out << "Hard faces      : " << data.hard_faces_total << " (" << data.hard_faces_in << " in)\n";
  out << "Nodes           : " << data.used_nodes_count << "\n";
  out << "Elements        : " << data.elements_count << "\n";
}

// The shares are percentages of the elements and of the volume: 3 of 12 elements give 25 %. The
// caller makes sure that the volume is positive; the number of elements is tested here.
void write_shapes(const mesher::data_type& data, auto& out) {
  const auto write_shape = [&](const char* label, unsigned count, double volume) {
    out << label << count;
    if (data.elements_count != 0)
      out << " (" << rough{100.0 * count / data.elements_count} << " %, " << rough{100 * volume / data.volume} << " %)";
    out << "\n";
  };
  write_shape("  Hexes         : ", data.hexes_count, data.volume_hexes);
  write_shape("  Wedges        : ", data.wedges_count, data.volume_wedges);
  write_shape("  Pyramids      : ", data.pyramids_count, data.volume_pyramids);
  write_shape("  Tets          : ", data.tets_count, data.volume_tets);
}

void write_times(const mesher::data_type& data, auto& out) {
  out << "Init time       : " << rough{data.init_time} << "\n";
  out << "Mesh time       : " << rough{data.mesh_time} << "\n";
  out << "Optim time      : " << rough{data.optim_time} << "\n";
  out << "Total time      : " << rough{data.total_time};
  // A stream gets a `rough` number as a `float`, so a speed beyond that range, such as the
  // `DBL_MAX` for a time of 0, is written as INF instead.
  if (data.speed < FLT_MAX)
    out << " s (" << rough{data.speed} << " e/s)\n";
  else
    out << " s (INF e/s)\n";
}

// An error hides a warning, and with neither nothing is written.
void write_status(const run_status& status, auto& out) {
  if (status.error_raised())
    out << "Error: " << status.error_code;
  else if (status.warning_raised())
    out << "Warning: " << status.warning_code;
  else
    return;
  out << " (" << status.error_name << ").\n" << status.error_msg << "\n";
}

void write_summary(const mesher::data_type& data, auto& out) {
  write_banner(out);
  write_counts(data, out);
  if (data.volume > 0) write_shapes(data, out);
  out << "Missing faces   : " << data.missing_faces.size() << "\n";
  out << "Subdomains      : " << data.subdomains_count << "\n";
  out << "Volume          : " << data.volume << "\n";
  out << "Qmin            : " << data.Qmin << "\n";
  write_times(data, out);
  write_status(data, out);
}

// One end of a bin as text, padded to 16 characters to keep the columns in line. `DBL_MAX` and
// `-DBL_MAX` stand for an open end.
class bound_text {
public:
  explicit bound_text(double bound) {
    if (bound == DBL_MAX || bound == -DBL_MAX)
      std::snprintf(text_, sizeof text_, "%16s", bound > 0 ? "+INF" : "-INF");
    else
      std::snprintf(text_, sizeof text_, "% 16.2f", bound);
  }

  const char* c_str() const { return text_; }

private:
  // The longest number has a sign, 309 digits, a point and 2 decimals. With the closing null that
  // makes 314 characters, and the buffer has 308 + 8 = 316.
  char text_[DBL_MAX_10_EXP + 8];
};

void print_histogram(const char* title, const sundry::histogram& histogram, handler_output& out) {
  if (histogram.total_hits() == 0) return;
  out << title;
  out.print("Total number of bins     : %12u \n", histogram.bins());
  out.print("Total number of counts   : %12u \n", histogram.total_hits());
  out.print("Number of larger values  : %12u \n", histogram.larger());
  out.print("Number of smaller values : %12u \n", histogram.smaller());
  out.print("V max                    : %E\n", histogram.max_value());
  out.print("V mean                   : %E\n", histogram.mean_value());
  out.print("V min                    : %E\n", histogram.min_value());
  out << "\nBin number       -- Bin boundaries --          Hits\n\n";
  // Goes from the highest bin down: 3 bins give 2, 1, 0. Testing before the decrement lets the
  // unsigned index reach 0 and still end the loop.
  for (unsigned bin = histogram.bins(); bin-- > 0;) {
    // The upper end of a bin is the lower bound of the next, so the index here goes up to `bins()`
    // itself.
    const bound_text low(histogram.lower_bin_bound(bin)), high(histogram.lower_bin_bound(bin + 1));
    out.print("%5u%s%s%14u\n", bin, low.c_str(), high.c_str(), histogram.hits(bin));
  }
}

}  // namespace

void write_info_block(const mesher::data_type& data, std::ostream& out) { write_summary(data, out); }

void mesher::data_type::print_info(display_handler_type handler) const {
  if (!handler) return;
  handler_output out(handler);
  write_summary(*this, out);
  // After an error the summary, which ends with the message, is all that is printed.
  if (error_raised()) return;
  print_histogram("\n************ HISTOGRAM QS ************\n", histo_QS, out);
  print_histogram("\n************ HISTOGRAM QH ************\n", histo_QH, out);
}

}  // namespace quor::brickwork
