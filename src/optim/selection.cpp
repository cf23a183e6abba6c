/*
 * Ranks elements by stored quality and edges by metric length, so that passes meet the most urgent
 * ones first. Both selections sort pairs of a number and an id, which makes ties deterministic,
 * and both overwrite work.ranking. The list from the element selection can serve as input to the
 * edge selection.
 */
#include "optim/selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quor::brickwork {
namespace {

/// Cuts the list to its `limit` lowest entries, in any order.
void keep_lowest(std::vector<ranked_id>& ranking, std::size_t limit) {
  if (ranking.size() <= limit) return;
  // Needs a limit of at least 1, which select_worst_elements ensures. The last entry kept is then
  // the greatest of those kept.
  std::nth_element(ranking.begin(), ranking.begin() + static_cast<std::ptrdiff_t>(limit) - 1, ranking.end());
  ranking.resize(limit);
}

/// Lower comes first. A face diagonal is held against the diagonal of a square of the wanted size.
double edge_rank(const auto& mesh, const edge& e, bool is_diagonal, edge_choice choice) {
  const double length = metric_edge_length(mesh.sizes(), mesh.points(), e[0], e[1]);
  // A NaN would break the ordering that the sort depends on. With longest_only, 0 puts such an
  // edge behind those of positive length.
  if (std::isnan(length)) return 0;
  if (choice == edge_choice::longest_only) return -length;
  // A square of side 1 has a diagonal of about 1.414, which the division brings back to 1.
  return folded_length(is_diagonal ? length / std::numbers::sqrt2 : length);
}

}  // namespace

template <class Mesh>
void select_worst_elements(optimiser<Mesh>& opt, const element_selection& which, id_list& selected) {
  selected.clear();
  if (which.limit == 0) return;

  const Mesh& mesh = opt.mesh;
  std::vector<ranked_id>& ranking = opt.work.ranking;
  ranking.clear();
  double ceiling = which.max_quality;
  opt.excluded_elements.for_each_clear(mesh.element_count(), [&](element_id e) {
    // Written as a negation so that a NaN quality is turned away too.
    if (!(mesh.quality(e) <= ceiling) || !mesh.is_live(e)) return;
    if (const shape kind = shape_of(mesh.element(e)); kind < which.first_shape || kind > which.last_shape) return;
    ranking.emplace_back(mesh.quality(e), e);
    // Cuts only at twice the limit, which bounds the list and spreads the cost of each cut over
    // many additions. With a limit of 3, five entries go on and the sixth brings a cut to three.
    // Halving the size avoids doubling a limit that may be huge.
    if (ranking.size() / 2 < which.limit) return;
    // Ids ascend, so from here on only a strictly worse element can displace one of these.
    keep_lowest(ranking, which.limit);
    // If 0.1 and 0.3 are kept, the ceiling becomes the double just below 0.3, so a later 0.3 is
    // refused.
    ceiling = std::nextafter(ranking.back().first, std::numeric_limits<double>::lowest());
  });
  keep_lowest(ranking, which.limit);
  std::ranges::sort(ranking);
  for (const ranked_id& entry : ranking) selected.push_back(entry.second);
}

template <class Optimiser>
void collect_element_edges(Optimiser& opt, id_span elements, edge_choice choice, std::vector<edge_item>& items) {
  const bool takes_all = choice == edge_choice::worst_fit_first;
  edge_set& seen = opt.work.seen_edges;
  std::vector<ranked_id>& ranking = opt.work.ranking;
  items.clear();
  seen.clear();
  for (element_id owner : elements) {
    if (!opt.mesh.is_live(owner)) continue;
    const auto& record = opt.mesh.element(owner);
    const unsigned edges = edge_count(record), candidates = takes_all ? edge_and_diagonal_count(record) : edges;
    ranking.clear();
    for (unsigned k = 0; k < candidates; ++k) {
      const edge e = element_edge(record, k);
      // When all edges are taken, an edge is marked at once and belongs to the first element that
      // has it. Otherwise it is only looked up here, and just the chosen one is marked below, so
      // the edges passed over remain open to later elements.
      if (opt.is_hard_edge(e) || (takes_all ? !seen.insert(e).inserted : seen.contains(e))) continue;
      // Diagonals are numbered after the edges, so an index from `edges` on is a diagonal.
      ranking.emplace_back(edge_rank(opt.mesh, e, k >= edges, choice), k);
    }
    std::ranges::sort(ranking);
    if (!takes_all && !ranking.empty()) {
      ranking.resize(1);
      seen.insert(element_edge(record, ranking.front().second));
    }
    for (const ranked_id& entry : ranking) items.push_back({owner, entry.second});
  }
}

template void select_worst_elements(optimiser<tet_mesh>&, const element_selection&, id_list&);
template void select_worst_elements(optimiser<mixed_mesh>&, const element_selection&, id_list&);
template void collect_element_edges(optimiser_th4&, id_span, edge_choice, std::vector<edge_item>&);
template void collect_element_edges(optimiser_h8&, id_span, edge_choice, std::vector<edge_item>&);

}  // namespace quor::brickwork
