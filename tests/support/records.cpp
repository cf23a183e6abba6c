/*
 * Converts plain meshes to the public record and checks the record that comes back. A result is
 * unpacked into points and elements, passed to the mesh validator, and then compared with the
 * counts, qualities and links stored beside it. The links come last, when the node ids are known
 * to be in range.
 */
#include "support/records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <set>

#include "geometry/node_graph.hpp"
#include "geometry/quality.hpp"
#include "gridkit/conversions.hpp"

namespace quor::brickwork {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// A link is right if some face of the other element meets this one from the opposite side, which a
// negative sign stands for. An absent link is accepted without a search.
AssertionResult has_true_links(const mesher::data_type& data, std::span<const element> elements) {
  for (element_id e = 0; e < elements.size(); ++e)
    for (unsigned k = 0; k < face_count(elements[e]); ++k) {
      const element_id other = data.neighbors(k, e);
      const auto meets = [&](const face& f) { return compare_faces(f, element_face(elements[e], k)).sign < 0; };
      if (other != no_id && !std::ranges::any_of(faces_of(elements[other]), meets))
        return AssertionFailure() << "element " << other << " does not lie across face " << k << " of " << e;
    }
  const compressed_rows holders = node_elements_csr(elements);
  for (node_id node = 0; node < data.pos.cols(); ++node) {
    // Nodes past the last row belong to no element, so they get an empty ball instead of a read
    // out of range.
    const id_span ball = node < holders.size() ? holders[node] : id_span();
    // Any element that holds the node is accepted, but a node without elements must store `no_id`.
    if (ball.empty() ? data.element_of_node[node] != no_id : !contains(ball, data.element_of_node[node]))
      return AssertionFailure() << "node " << node << " has the wrong element";
  }
  return AssertionSuccess();
}

}  // namespace

mesher::data_type mesh_record(const plain_mesh& given) {
  mesher::data_type data;
  if (!gridkit::assign(data.pos, given.points) || !gridkit::assign(data.connectM, given.elements))
    throw std::bad_alloc();
  return data;
}

mesher::data_type surface_record(const plain_mesh& given) {
  std::vector<face> faces = outer_faces_of(given.elements);
  mesher::data_type data;
  // The faces must be renumbered before they are stored, so that their ids refer to the shortened
  // `pos`. A cube with n = 2 keeps 26 of its 27 points, losing node 13 in the middle.
  for (node_id node : compact_indices(faces).global_ids)
    data.pos.push_back({given.points[node].x, given.points[node].y, given.points[node].z});
  if (!gridkit::assign(data.connectB, faces)) throw std::bad_alloc();
  return data;
}

mesher::data_type cube_record(unsigned n) { return surface_record(make_block(shape::H8, n)); }

// Each point is moved to distance 1 from the origin along its direction from the block's centre.
// For n = 2 the corner (0, 0, 0) lands near (-0.577, -0.577, -0.577). Only positions change, so
// the outer faces are those of the block.
mesher::data_type ball_record(unsigned n, shape cells) {
  plain_mesh block = make_block(cells, n);
  const vec3 centre{0.5 * n, 0.5 * n, 0.5 * n};
  for (vec3& p : block.points) p = normalised(p - centre);
  return surface_record(block);
}

// Faces are matched by sorted nodes, so orientation and starting corner do not matter. A
// quadrangle wall covered by two triangles still counts as lost, as the node sets differ.
id_list lost_walls(const mesher::data_type& data) {
  const auto node_set = [](const face& f) {
    // The padding gives a triangle exactly one `no_id`, so it differs from any quadrangle and does
    // not seem to repeat a node.
    std::array<node_id, 4> nodes{no_id, no_id, no_id, no_id};
    std::ranges::copy(nodes_of(f), nodes.begin());
    std::ranges::sort(nodes);
    return nodes;
  };
  std::set<std::array<node_id, 4>> faces;
  for (const element& e : gridkit::to_records<element>(data.connectM))
    for (const face& f : faces_of(e)) faces.insert(node_set(f));
  const std::vector<face> walls = gridkit::to_records<face>(data.connectB);
  id_list lost;
  for (face_id w = 0; w < walls.size(); ++w) {
    const std::array<node_id, 4> wall = node_set(walls[w]);
    // After sorting, a repeated node stands next to itself: a wall on 4, 7, 4 becomes 4, 4, 7 and
    // is skipped.
    if (std::ranges::adjacent_find(wall) == wall.end() && !faces.contains(wall)) lost.push_back(w);
  }
  return lost;
}

mesh_promise promise_of_walls(const mesher::data_type& data) {
  const std::vector<face> walls = gridkit::to_records<face>(data.connectB);
  // The sign of the volume depends on which way the walls turn, hence the absolute value. They
  // must all turn the same way, or their terms would partly cancel.
  return {std::abs(enclosed_volume(gridkit::to_points(data.pos), walls)), walls};
}

AssertionResult is_valid_result(const mesher::data_type& data, const mesh_promise& promise) {
  if (data.error_raised() || data.connectM.empty())
    return AssertionFailure() << "no mesh: " << data.error_name << ", " << data.error_msg;
  const std::vector<vec3> points = gridkit::to_points(data.pos);
  const std::vector<element> elements = gridkit::to_records<element>(data.connectM);
  if (AssertionResult valid = is_valid_mesh(points, elements, promise); !valid) return valid;

  const shape_counts counts{data.tets_count, data.pyramids_count, data.wedges_count, data.hexes_count};
  // The elements must come in blocks by shape, in descending order of the `shape` values.
  if (count_element_kinds(elements) != counts || data.elements_count != elements.size() ||
      !std::ranges::is_sorted(elements, std::greater(), [](const element& e) { return shape_of(e); }))
    return AssertionFailure() << "the blocks are not those reported";
  for (element_id e = 0; e < elements.size(); ++e)
    if (std::abs(data.shape_qualities[e] - shape_quality(points, elements[e])) > 1e-9)
      return AssertionFailure() << "element " << e << " has a stale quality";
  // Exact equality is meant here: Qmin has to be one of the stored values, not a fresh
  // computation.
  if (data.Qmin != std::ranges::min(data.shape_qualities))
    return AssertionFailure() << "Qmin is not the lowest quality";
  return has_true_links(data, elements);
}

}  // namespace quor::brickwork
