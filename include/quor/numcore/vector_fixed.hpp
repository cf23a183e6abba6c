#pragma once

#include <array>
#include <cstddef>

namespace quor {

/// A small vector whose length is known at compile time.
template <class T, std::size_t N>
using vector_fixed = std::array<T, N>;

}  // namespace quor
