/*
 * Decides which parts of the meshed cube are material and which are empty. A flood fill that stops
 * at hard faces first splits the tetrahedra into regions and stores provisional numbers as tags. A
 * walk from a corner of the box then crosses the walls inwards, classifies a region when it first
 * enters it, and finally replaces the provisional tags. Both stages use the mesh's stamps, and
 * each starts a new stamp before it marks anything.
 */
#include "delaunay/subdomains.hpp"

#include <queue>

namespace quor::brickwork {
namespace {

// Under any other value, only the regions behind outermost or two-sided walls can become material.
constexpr unsigned by_orientation_rule = 0, fill_all_rule = 1;

/// Tags the region of `outer_tet` as outside, and numbers the others. Returns how many those are.
id_type color_regions_th4(tet_mesh& mesh, element_id outer_tet) {
  stamp_array& reached = mesh.stamps();
  id_list& stack = mesh.walk_stack();
  const auto flood = [&](element_id seed, tag_type tag) {
    // Marking happens when a tetrahedron is pushed, not when it is popped, so none enters the
    // stack twice.
    reached.mark(seed);
    stack.assign(1, seed);
    while (!stack.empty()) {
      const element_id t = stack.back();
      stack.pop_back();
      mesh.set_tag(t, tag);
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
        const element_id next = mesh.neighbour(t, k);
        if (next == no_id || reached.is_marked(next)) continue;
        if (mesh.hard_input.is_hard_face(element_face(mesh.element(t), k))) continue;
        reached.mark(next);
        stack.push_back(next);
      }
    }
  };

  reached.new_stamp();
  // The outside goes first, so that live tetrahedra still unmarked afterwards are closed off from
  // it by hard faces. If the surface has a gap, the flood runs through it and the inside becomes
  // outside too.
  flood(outer_tet, outside_tag);
  id_type regions = 0;
  for (element_id t = 0; t < mesh.element_count(); ++t)
    if (mesh.is_live(t) && !reached.is_marked(t)) flood(t, regions++);
  return regions;
}

/// Walks through the regions from the outside in. The wall through which a region is first entered decides what it is.
class region_walk {
public:
  region_walk(tet_mesh& mesh, id_type regions, unsigned rule)
      : mesh_(mesh), rule_(rule), new_tags_(regions, undecided) {}

  subdomains assign_subdomains_th4(element_id outer_tet) {
    mesh_.stamps().new_stamp();
    empty_space_.push(outer_tet);
    while (!empty_space_.empty() || !material_.empty() || !behind_two_sided_walls_.empty()) {
      drain(empty_space_);
      // Regions behind two-sided walls wait until the other queues are empty, so that a one-sided
      // wall leading to the same region can decide first.
      if (material_.empty()) material_.swap(behind_two_sided_walls_);
      drain(material_);
    }
    // The walk compares provisional tags to notice when it changes region, so the final ones are
    // written only after it.
    for (element_id t = 0; t < mesh_.element_count(); ++t)
      if (mesh_.is_inside(t)) mesh_.set_tag(t, new_tags_[mesh_.tag(t)]);
    if (!consistent_) found_.orientation = 0;
    return found_;
  }

private:
  using tet_queue = std::queue<element_id>;
  static constexpr tag_type undecided = freed_tag;

  void drain(tet_queue& queue) {
    for (; !queue.empty(); queue.pop()) {
      const element_id t = queue.front();
      // A tetrahedron can be queued through several faces and in several queues; the first visit
      // settles it.
      if (!mesh_.stamps().visit(t)) continue;
      const tag_type region = mesh_.tag(t);
      if (region != outside_tag && new_tags_[region] == undecided)
        new_tags_[region] = &queue == &material_ ? found_.count++ : outside_tag;

      for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
        const element_id next = mesh_.neighbour(t, k);
        // Tags are compared, not hard faces: a hard face with the same region on both sides is no
        // crossing, and the walk stays in its queue.
        if (next == no_id || mesh_.stamps().is_marked(next)) continue;
        (mesh_.tag(next) == region ? queue : queue_behind(element_face(mesh_.element(t), k))).push(next);
      }
    }
  }

  /// `wall` is a face of the tetrahedron that is being left.
  tet_queue& queue_behind(const triangle& wall) {
    // The orientation belongs to the side being left, so it is negated for the side being entered.
    // A wall without a single orientation gives 0.
    const int sign = -mesh_.hard_input.hard_face_orientation(wall).value_or(0);
    const bool outermost = found_.count == 0;
    // The first one-sided wall sets the reference. If it is 1, a wall inside the material that
    // gives -1 encloses a hole under `by_orientation_rule`, and material under `fill_all_rule`.
    if (found_.orientation == 0) found_.orientation = sign;
    if (outermost && (sign == 0 || sign != found_.orientation)) consistent_ = false;

    if (sign == 0) return behind_two_sided_walls_;
    const bool filled =
        outermost || rule_ == fill_all_rule || (rule_ == by_orientation_rule && sign == found_.orientation);
    return filled ? material_ : empty_space_;
  }

  tet_mesh& mesh_;
  unsigned rule_;
  std::vector<tag_type> new_tags_;  ///< By region.
  tet_queue empty_space_, material_;
  tet_queue behind_two_sided_walls_;  ///< Material, unless another wall is found that says otherwise.
  subdomains found_;
  bool consistent_ = true;
};

}  // namespace

// A tetrahedron at a corner of the box serves as the seed for the outside. Without any closed
// region the tags are final after the flood, and the walk is left out.
subdomains find_subdomains(delaunay_mgr& mesh, unsigned rule) {
  if (mesh.element_count() == 0) return {};
  const element_id outer_tet = mesh.node_element(mesh.box_corners.front());
  const id_type regions = color_regions_th4(mesh, outer_tet);
  return regions == 0 ? subdomains{} : region_walk(mesh, regions, rule).assign_subdomains_th4(outer_tet);
}

}  // namespace quor::brickwork
