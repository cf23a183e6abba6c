// The inputs of the benchmarks. Each is the same in every run, and its mesh grows with the cube of `n`.
#pragma once

#include <quor/brickwork/mesher.hpp>

namespace quor::brickwork {

/// The surface of a cube, with `n` x `n` squares on each side.
mesher::data_type cube(int n);

/// The surface of a rounded foot that carries a bored boss, about `n` quadrangles high. No grid fits its inside.
mesher::data_type housing(int n);

/// A conformal mesh of all four shapes in a block of `n` cells each way, with its inner nodes out of place.
mesher::data_type shaken_block(int n);

/// `n` cubed random points in a cube.
mesher::data_type cloud(int n);

}  // namespace quor::brickwork
