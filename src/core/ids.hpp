// Nodes, elements and faces are known by their index in the store that holds them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quor::brickwork {

using id_type = std::uint32_t;
using node_id = id_type;
using element_id = id_type;
using face_id = id_type;

/// No node in this slot, no neighbour across this face, no element at this node.
inline constexpr id_type no_id = 0xFFFFFFFF;

using id_list = std::vector<id_type>;
using id_span = std::span<const id_type>;

/// The size of a container, in the type of the ids that index it.
template <class Container>
constexpr id_type count_of(const Container& items) {
  return static_cast<id_type>(items.size());
}

/// An element's tag is the colour of its subdomain, or one of the two reserved values.
using tag_type = std::uint32_t;
inline constexpr tag_type outside_tag = 0xFFFFFFFF;  ///< Outside the domain, to be dropped.
inline constexpr tag_type freed_tag = 0xFFFFFFFE;    ///< A slot that waits to be reused.

constexpr bool is_valid_tag(tag_type tag) { return tag < freed_tag; }

}  // namespace quor::brickwork
