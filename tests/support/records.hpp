// Public records made of small meshes, and the judge of what `mesher::run` leaves in them.
#pragma once

#include <quor/brickwork/mesher.hpp>

#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {

/// The points in `pos` and the elements in `connectM`.
mesher::data_type mesh_record(const plain_mesh& given);

/// The outer faces in `connectB`, and their nodes alone in `pos`.
mesher::data_type surface_record(const plain_mesh& given);

/// The surface of a block of n cells a side.
mesher::data_type cube_record(unsigned n);

/// The same blown up to the unit sphere, which no layers fill evenly.
mesher::data_type ball_record(unsigned n, shape cells = shape::H8);

/// The mesh is valid, and its blocks, counts, neighbours, node links and qualities are those that the record reports.
testing::AssertionResult is_valid_result(const mesher::data_type& data, const mesh_promise& promise = {});

/// The columns of `connectB` that are no face of `connectM`, but for those that repeat a node.
id_list lost_walls(const mesher::data_type& data);

/// The boundary is `connectB`, and the volume what it encloses.
mesh_promise promise_of_walls(const mesher::data_type& data);

}  // namespace quor::brickwork
