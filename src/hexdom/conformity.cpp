/*
 * Finds element faces that do not match what lies across, and has `split_for_conformity` cut their
 * elements. One function treats the whole mesh, the other a given set against itself. Both choose
 * faces through `split_faces`, and do so anew right before each cut, because earlier cuts may have
 * changed the neighbourhood.
 */
#include "hexdom/conformity.hpp"

#include <algorithm>

#include "hexdom/element_splitting.hpp"

namespace quor::brickwork {
namespace {

/// The split faces of a live element for which `offends(local face)` holds.
local_face_list split_faces(const mixed_mesh& mesh, element_id e, auto&& offends) {
  local_face_list faces;
  if (!mesh.is_live(e) || mesh.adjacency().is_conforming(e)) return faces;
  for (unsigned f = 0; f < face_count(mesh.element(e)); ++f)
    if (!mesh.adjacency().is_conforming(e, f) && offends(f)) faces.push_back(f);
  return faces;
}

local_face_list offending_faces(const mixed_mesh& mesh, element_id e, conformity wanted) {
  // Full conformity takes every split face; the semi form lets linked ones pass.
  return split_faces(mesh, e,
                     [&](unsigned f) { return wanted == conformity::full || !mesh.adjacency().is_linked(e, f); });
}

/// Where splitting either of two neighbours would do, the lesser shape comes first and so spares the other.
id_list elements_to_split(const mixed_mesh& mesh, conformity wanted) {
  // The list is complete before any element is cut, so the loop over it does not meet the new
  // pieces.
  id_list elements;
  for (element_id e = 0; e < mesh.element_count(); ++e)
    if (!offending_faces(mesh, e, wanted).empty()) elements.push_back(e);
  if (wanted == conformity::semi)
    std::ranges::sort(elements, {}, [&](element_id e) { return std::pair(shape_of(mesh.element(e)), e); });
  return elements;
}

}  // namespace

bool make_conformal(mixed_mesh& mesh, conformity wanted, const run_context& context, id_list& new_nodes) {
  // Interruption is tested here, before the mesh is touched, and not again between cuts.
  if (context.check_interruption()) return false;

  bool all_split = true;
  id_list pieces;
  for (element_id e : elements_to_split(mesh, wanted)) {
    // An earlier cut may have settled this element's faces; the list is then empty and the element
    // is spared.
    const local_face_list faces = offending_faces(mesh, e, wanted);
    if (!faces.empty() && !split_for_conformity(mesh, e, faces, pieces, new_nodes)) all_split = false;
  }
  // Waits for the end of the loop, which still goes by the element ids collected before it.
  mesh.compact_elements();
  if (all_split && wanted == conformity::full) {
    // Looks again over the whole mesh, pieces included, so conforming mode is switched on only if
    // no split face is left.
    all_split = elements_to_split(mesh, wanted).empty();
    mesh.adjacency().set_conforming_mode(all_split);
  }
  return all_split;
}

bool conform_elements_local(mixed_mesh& mesh, id_span elements, id_list& repaired, id_list& new_nodes) {
  stamp_array& region = mesh.stamps();
  region.new_stamp();
  region.mark_ids(elements);
  repaired.clear();

  bool all_split = true;
  id_list pieces;
  for (element_id e : elements) {
    const local_face_list faces = split_faces(mesh, e, [&](unsigned f) {
      const face_link link = mesh.adjacency().neighbours(e, f);
      // A face counts only if at least one element across it belongs to the region.
      return region.is_marked(link.first) || region.is_marked(link.second);
    });
    // After the first failure nothing more is cut, and the remaining elements go to `repaired`
    // unchanged, so the list still covers the region.
    if (all_split && !faces.empty()) {
      all_split = split_for_conformity(mesh, e, faces, pieces, new_nodes);
      if (all_split) {
        // Pieces join the region, so later elements are matched against them too. They stand in
        // for `e`, which `continue` keeps out of `repaired`.
        region.mark_ids(pieces);
        append(repaired, pieces);
        continue;
      }
    }
    repaired.push_back(e);
  }
  return all_split;
}

}  // namespace quor::brickwork
