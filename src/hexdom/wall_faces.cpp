#include "hexdom/wall_faces.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "geometry/quality.hpp"
#include "hexdom/wall_quad_builder.hpp"
#include "mesh/adjacency_walks.hpp"
#include "mesh/ball_table.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

/// The positions of the walls that are hard faces and no face of the mesh. `balls` gets those of all wall nodes.
id_list missing_walls(const mixed_mesh& mesh, std::span<const face> walls, ball_table& balls) {
  id_list nodes, missing;
  append_element_nodes(walls, nodes);
  balls.build(mesh, nodes);
  for (face_id w = 0; w < walls.size(); ++w)
    if (!balls.has_face(mesh, walls[w]) && mesh.hard_input.is_hard_face(walls[w])) missing.push_back(w);
  return missing;
}

/// A quadrangle whose halves border different subdomains, or the domain on different sides, is hard only by halves.
bool is_kept_by_halves(const hard_entities<face>& hard, const face& wall) {
  if (is_triangle(wall) || hard.is_hard_face(wall)) return false;
  const auto is_hard = [&](unsigned corner) { return hard.is_hard_face(triangle_face(corner_triangle(wall, corner))); };
  return (is_hard(0) && is_hard(2)) || (is_hard(1) && is_hard(3));
}

class wall_recovery {
public:
  wall_recovery(mixed_mesh& mesh, const wall_quad_limits& limits, bool conformal)
      : mesh_(mesh),
        quality_ratio_(limits.quality_ratio),
        links_(links_for(conformal)),
        builder_(mesh, limits, conformal) {}

  /// Makes the quadrangle a face, unless it turns the wrong way for the elements that are found first.
  bool recover_wall_face(const face& quad, id_list& new_nodes) {
    two_sided_ = false;
    if (!find_sides(quad)) return false;

    std::array<std::optional<trial_node<mixed_mesh>>, 2> centres;
    elements_.clear();
    tags_.clear();
    for (unsigned s = 0; s < 2; ++s) {
      if (sides_[s].shell.empty()) continue;
      if (!builder_.enforce_wall_quad(sides_[s], sides_[1 - s].shell, elements_, centres[s])) return false;
      tags_.resize(elements_.size(), mesh_.tag(sides_[s].shell.front()));
      append(old_ids_, sides_[s].shell);
    }
    if (elements_.empty() || !commit()) return false;
    for (auto& centre : centres) {
      if (!centre) continue;
      centre->keep();
      new_nodes.push_back(centre->id());
    }
    return true;
  }

  /// Whether the last quadrangle tried had elements on both sides, or all round a diagonal: turned round, it would
  /// meet the same elements.
  bool was_two_sided() const { return two_sided_; }

private:
  /// A wall on the boundary leaves one side empty. A flat element across the quadrangle belongs to neither, and starts
  /// the list of the old ones.
  bool find_sides(const face& quad) {
    std::array<walk_flags, 2> walks;
    for (unsigned s = 0; s < 2; ++s) {
      sides_[s].quad = quad;
      sides_[s].diagonal = {quad[s], quad[s + 2]};
      if (mesh_.hard_input.is_hard_edge(sides_[s].diagonal)) return false;
      walks[s] = collect_edge_shell(mesh_, sides_[s].diagonal, links_, sides_[s].shell);
    }
    two_sided_ = walks[0].closed || walks[1].closed;
    if (!walks[0].conforming && !walks[1].conforming) return false;

    old_ids_.clear();
    if (!sides_[0].shell.empty() && !sides_[1].shell.empty()) {
      const auto flat = flat_element();
      if (!flat) return false;
      for (wall_side& side : sides_) std::erase(side.shell, *flat);
      old_ids_.push_back(*flat);
      two_sided_ = !sides_[0].shell.empty() && !sides_[1].shell.empty();
    } else if (walks[0].closed || walks[1].closed) {
      if (sides_[0].shell.empty()) std::swap(sides_[0], sides_[1]);
      if (!divide_closed_shell()) return false;
    }
    if (!sides_[0].shell.empty()) sides_[1].quad = reversed(quad);
    return true;
  }

  std::optional<element_id> flat_element() const {
    std::optional<element_id> flat;
    for (element_id e : sides_[0].shell)
      if (contains(sides_[1].shell, e)) flat = std::min(flat.value_or(e), e);
    return flat;
  }

  /// The first side keeps the elements from the one on the quadrangle's second half round to the one on its first.
  bool divide_closed_shell() {
    auto& [quad, diagonal, shell] = sides_[0];
    const unsigned corner = *node_index(quad, diagonal[0]);
    const triangle first_half = corner_triangle(quad, corner), second_half = corner_triangle(quad, corner + 2);
    const auto standing_on = [&](const triangle& half) {
      return std::ranges::find_if(sides_[0].shell, [&](element_id e) {
        return std::ranges::any_of(faces_of(mesh_.element(e)),
                                   [&](const face& f) { return compare_tri_or_quad(f, triangle_face(half)) == 1; });
      });
    };
    if (standing_on(first_half) == shell.end() || standing_on(second_half) == shell.end()) return false;
    std::rotate(shell.begin(), standing_on(second_half), shell.end());
    const auto beyond = standing_on(first_half) + 1;
    sides_[1].diagonal = diagonal;
    sides_[1].shell.assign(beyond, shell.end());
    shell.erase(beyond, shell.end());
    return !sides_[1].shell.empty();
  }

  bool commit() {
    std::ranges::sort(old_ids_);
    nodes_of_elements(mesh_, old_ids_, lost_nodes_);
    nodes_of_elements(elements_, kept_nodes_);
    subtract_sorted(lost_nodes_, kept_nodes_);
    if (mesh_.hard_input.count_hard_nodes(lost_nodes_) != 0) return false;

    const double bar = std::max(quality_ratio_ * mesh_.min_stored_quality(old_ids_), negligible_quality);
    if (!qualities_above(mesh_.points(), elements_, bar, qualities_) ||
        !mesh_.replace_elements(old_ids_, elements_, qualities_, new_ids_))
      return false;
    for (std::size_t i = 0; i < new_ids_.size(); ++i) mesh_.set_tag(new_ids_[i], tags_[i]);
    return true;
  }

  mixed_mesh& mesh_;
  double quality_ratio_;
  walk_links links_;
  wall_quad_builder builder_;

  std::array<wall_side, 2> sides_;
  bool two_sided_ = false;  ///< Whether the last quadrangle tried had elements on both sides, or all round a diagonal.
  id_list old_ids_, new_ids_, lost_nodes_, kept_nodes_;
  std::vector<element> elements_;
  std::vector<double> qualities_;
  std::vector<tag_type> tags_;
};

void append_elements_at_diagonals(const face& quad, const ball_table& balls, id_list& elements) {
  id_list found;
  intersection_into(balls.ball(quad[0]), balls.ball(quad[2]), found);
  intersection_into(balls.ball(quad[1]), balls.ball(quad[3]), found);
  sort_unique(found);
  append(elements, found);
}

}  // namespace

wall_report enforce_wall_faces(mixed_mesh& mesh, std::span<const face> walls, bool conformal,
                               const wall_quad_limits& limits, const run_context& context, id_list& new_nodes) {
  if (context.check_interruption()) return {};
  ball_table balls;
  id_list missing = missing_walls(mesh, walls, balls);
  if (std::ranges::any_of(missing, [&](face_id w) { return is_triangle(walls[w]); })) {
    context.raise_error(errors::wall_triangle_missing);
    return {};
  }
  const auto show_missing = [&] { context.display_printf(3, "  Missing faces            : %d\n", count_of(missing)); };
  show_missing();

  wall_recovery recovery(mesh, limits, conformal);
  bool all_recovered = true;
  for (face_id w : missing)
    if (!recovery.recover_wall_face(walls[w], new_nodes) &&
        (recovery.was_two_sided() || !recovery.recover_wall_face(reversed(walls[w]), new_nodes)))
      all_recovered = false;
  // One that was refused may have come with another's wedge.
  missing = all_recovered ? id_list() : missing_walls(mesh, walls, balls);
  show_missing();

  wall_report report{.missing = count_of(missing), .listed = true};
  for (face_id w : missing) append_elements_at_diagonals(walls[w], balls, report.elements);
  return report;
}

void check_wall_quads(const mixed_mesh& mesh, std::span<const face> walls, unsigned strictness, bool walls_enforced,
                      run_data& data) {
  if (mesh.live_element_count() == 0) return;
  ball_table balls;
  id_list missing = missing_walls(mesh, walls, balls);
  for (face_id w = 0; w < walls.size(); ++w)
    if (is_kept_by_halves(mesh.hard_input, walls[w])) missing.push_back(w);
  if (missing.empty()) return;

  append(missing, data.missing_faces);
  sort_unique(missing);
  if (!data.missing_faces.copy(missing)) throw std::bad_alloc();
  // The layers or the regularisation may have been stopped before they reached these walls.
  if (data.warning_code == interruption_code && !walls_enforced) return;
  if (strictness >= 2) raise_error(data, errors::wall_quads_discarded);
  raise_warning(data, warnings::wall_quads_discarded);
}

}  // namespace quor::brickwork
