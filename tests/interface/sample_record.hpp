/*
 * Builds one small record, numbered from 0, that the tests can spoil or compare with.
 */
#pragma once

#include <quor/brickwork/mesher.hpp>

#include "core/ids.hpp"

namespace quor::brickwork {

/// A square pyramid, with something valid in every input.
inline mesher::data_type sample_record() {
  mesher::data_type data;
  data.pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1.0 / 3}};
  // Unused places hold no_id: the fourth of each triangle here, and the last three of the pyramid
  // in connectM.
  data.connectB = {{0, 1, 2, 3}, {0, 4, 1, no_id}, {1, 4, 2, no_id}, {2, 4, 3, no_id}, {3, 4, 0, no_id}};
  data.connectE = {{0, 4}};
  data.isolated_nodes = {4};
  data.soft_nodes = {3};
  data.background_mesh = {{2, 1, 0, 4}};
  data.metrics = {1, 1, 1, 0, 0.5};
  data.connectM = {{0, 1, 2, 3, 4, no_id, no_id, no_id}};
  data.colors = {7};
  return data;
}

}  // namespace quor::brickwork
