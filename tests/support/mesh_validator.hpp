// The one judge of meshes in tests. It finds which faces meet from their nodes, and trusts no link of a store.
//
//     const mesh_promise before = promise_of(mesh);
//     ...
//     EXPECT_TRUE(is_valid_mesh(mesh, before));
//     EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 27}));
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

struct mesh_promise {
  std::optional<double> volume;               ///< Enclosed by the outer faces, with quadrangles taken as bilinear.
  std::optional<std::vector<face>> boundary;  ///< All outer faces, in any order and orientation.
  bool conformal = true;                      ///< Otherwise a quadrangle may be met half by half.
};

/// Every element is positive, every face has at most one element on each side, and the promise is kept.
testing::AssertionResult is_valid_mesh(point_span points, std::span<const element> elements,
                                       const mesh_promise& promise = {});

/// The same for the elements inside the domain. The store is also consistent, and faces that meet are linked.
testing::AssertionResult is_valid_mesh(const tet_mesh& mesh, const mesh_promise& promise = {});
testing::AssertionResult is_valid_mesh(const mixed_mesh& mesh, const mesh_promise& promise = {});

/// The faces, or halves of quadrangles, that meet no other. They turn counter-clockwise seen from inside.
std::vector<face> outer_faces_of(std::span<const element> elements);
double enclosed_volume(point_span points, std::span<const face> outer_faces);

/// The elements inside the domain, in the order of their ids.
std::vector<element> inside_elements(const tet_mesh& mesh);
std::vector<element> inside_elements(const mixed_mesh& mesh);

/// The volume and boundary that the mesh has now. It must stay conformal unless it is in non-conforming mode.
template <class Mesh>
mesh_promise promise_of(const Mesh& mesh) {
  const std::vector<face> boundary = outer_faces_of(inside_elements(mesh));
  mesh_promise promise{enclosed_volume(mesh.points(), boundary), boundary};
  if constexpr (requires { mesh.is_conforming_mode(); }) promise.conformal = mesh.is_conforming_mode();
  return promise;
}

}  // namespace quor::brickwork
