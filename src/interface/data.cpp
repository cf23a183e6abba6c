// Making, copying, clearing and sharing out a data record.
#include <algorithm>
#include <new>

#include <quor/brickwork/mesher.hpp>

#include "core/run_outputs.hpp"
#include "gridkit/indices.hpp"

namespace quor::brickwork {
namespace {

// Both `clear` and the deep copy go through this list, so an input array missing here would keep
// its contents in the one and skip `unshare` in the other.
void for_each_input(run_data& data, auto action) {
  action(data.pos);
  action(data.connectB);
  action(data.connectE);
  action(data.isolated_nodes);
  action(data.soft_nodes);
  action(data.background_mesh);
  action(data.metrics);
  action(data.connectM);
  action(data.colors);
}

constexpr auto release = [](auto& array) { array.clear(); };

constexpr auto unshare = [](auto& array) {
  if (!array.copy(array)) throw std::bad_alloc();
};

}  // namespace

mesher::data_type::data_type() { clear_data_out(); }

mesher::data_type::data_type(const dense2D<double>& nodes, const dense2D<unsigned>& boundary_faces) : data_type() {
  pos = nodes;
  connectB = boundary_faces;
}

// The base copy comes first; then each listed array, input or output, is replaced by a copy of
// itself. A copy that fails throws, so no half-made record comes out.
mesher::data_type::data_type(const data_type& other) : run_data(other) {
  for_each_input(*this, unshare);
  for_each_output(*this, unshare);
}

// The whole copy is made before anything is assigned, so a `std::bad_alloc` leaves this record as
// it was.
mesher::data_type& mesher::data_type::operator=(const data_type& other) {
  if (this != &other) *this = data_type(other);
  return *this;
}

void mesher::data_type::shallow_copy(const data_type& other) { run_data::operator=(run_data(other)); }

void mesher::data_type::clear() {
  for_each_input(*this, release);
  clear_data_out();
}

void mesher::data_type::clear_data_out() { clear_outputs(*this); }

void mesher::data_type::extract(dense2D<double>& nodes, dense2D<unsigned>& H8, dense2D<unsigned>& W6,
                                dense2D<unsigned>& P5, dense2D<unsigned>& T4) const noexcept {
  // The caller may have changed `connectM` since it was counted, or may pass it as one of the blocks.
  auto next_block = [elements = connectM, first = 0u](unsigned rows, unsigned count) mutable {
    // The blocks follow one another in `connectM`, and `first` moves on by the clamped count, so
    // it stays within the columns. With 10 columns and counts of 6 and 8, the second block gets 4
    // and the later ones 0. A block with more rows than the matrix gets no columns and leaves
    // `first` alone.
    count = rows <= elements.rows() ? std::min(count, elements.cols() - first) : 0;
    first += count;
    return elements.sub_matrix(0, first - count, rows, count);
  };
  nodes = pos;
  H8 = next_block(8, hexes_count);
  W6 = next_block(6, wedges_count);
  P5 = next_block(5, pyramids_count);
  T4 = next_block(4, tets_count);
}

void mesher::data_type::extract(dense2D<double>& nodes, dense2D<unsigned>& elements) const noexcept {
  nodes = pos;
  elements = connectM;
}

void mesher::data_type::IDs_sorted_by_color(dense1D<unsigned>& ids, dense1D<unsigned>& starts) const {
  gridkit::get_sorted_order(colors, ids, starts);
}

}  // namespace quor::brickwork
