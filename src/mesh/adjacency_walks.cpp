#include "mesh/adjacency_walks.hpp"

#include <algorithm>

#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// The position of a node of a split face, counted from the first node of the face's first half.
unsigned position_in_split(const face& quad, const face_link& link, node_id node) {
  return (*node_index(quad, node) + 4 - link.code) % 4;
}

/// The link of a face without the half, if any, that lacks the node.
face_link link_at_node(const mixed_mesh& mesh, element_id e, unsigned f, node_id node) {
  face_link link = mesh.adjacency().neighbours(e, f);
  if (!link.is_split()) return link;
  const unsigned position = position_in_split(element_face(mesh.element(e), f), link, node);
  if (position == 1) link.second = link.first;
  if (position == 3) link.first = link.second;
  return link;
}

/// The face by which a turn around `e`, an edge or a face diagonal of the element, leaves it.
std::optional<unsigned> exit_face(const element& record, const edge& e) {
  if (const auto f = face_against_edge(record, e)) return f;
  const auto diagonal = edge_or_diagonal_index(record, e[0], e[1]);
  if (!diagonal) return std::nullopt;
  // The quadrangles are the last faces of every shape, and each has two diagonals.
  return face_count(record) - (edge_and_diagonal_count(record) - *diagonal + 1) / 2;
}

/// The element across the half of a split face that runs from `e[1]` to `e[0]`.
element_id across_half(const face& quad, const face_link& link, const edge& e) {
  const unsigned from = position_in_split(quad, link, e[1]), to = position_in_split(quad, link, e[0]);
  if (to == (from + 1) % 4) return from < 2 ? link.first : link.second;
  if (from == 2 && to == 0) return link.first;
  if (from == 0 && to == 2) return link.second;
  return no_id;
}

/// The shell from the first element of both balls that has the edge.
walk_flags shell_within(const mixed_mesh& mesh, const edge& e, id_span ball_a, id_span ball_b, id_list& shell) {
  const auto start = std::ranges::find_if(ball_a, [&](element_id id) {
    return element_edge_index(mesh.element(id), e[0], e[1]) && std::ranges::binary_search(ball_b, id);
  });
  walk_flags flags = adjacency_edge_shell(mesh, e, shell, start == ball_a.end() ? no_id : *start);
  if (flags.conforming && !flags.closed) {
    flags = adjacency_edge_shell(mesh, reversed(e), shell, shell.back());
    std::ranges::reverse(shell);
  }
  return flags;
}

void sorted_ball(const mixed_mesh& mesh, node_id node, walk_links links, id_list& ball) {
  if (links == walk_links::neighbours)
    element_ball(mesh, node, ball);
  else
    adjacency_ball(mesh, node, ball);
  std::ranges::sort(ball);
}

walk_flags neighbour_shell(const mixed_mesh& mesh, const edge& e, id_list& shell, element_id start) {
  const bool closed = edge_shell(mesh, e, shell, start);
  return {.closed = closed, .conforming = !shell.empty()};
}

}  // namespace

walk_flags adjacency_ball(const mixed_mesh& mesh, node_id node, id_list& ball) {
  ball.clear();
  const element_id start = mesh.node_element(node);
  if (start == no_id) return {};

  walk_flags flags{.closed = true, .conforming = true};
  stamp_array& stamps = mesh.stamps();
  id_list& stack = mesh.walk_stack();
  const auto reach = [&](element_id e) {
    if (e == no_id)
      flags.closed = false;
    else
      stamps.append_unique(stack, e);
  };
  stamps.new_stamp();
  stack.clear();
  reach(start);
  while (!stack.empty()) {
    const element_id e = stack.back();
    stack.pop_back();
    const auto corner = node_index(mesh.element(e), node);
    if (!corner) {
      flags = {};
      continue;
    }
    ball.push_back(e);
    const local_list& faces = node_faces(mesh.element(e), *corner);
    for (unsigned k = faces.size(); k-- > 0;) {
      const face_link link = link_at_node(mesh, e, faces[k], node);
      reach(link.first);
      if (!link.is_split()) continue;
      reach(link.second);
      flags.conforming = false;
    }
  }
  return flags;
}

walk_flags adjacency_edge_shell(const mixed_mesh& mesh, const edge& e, id_list& shell, element_id start) {
  shell.clear();
  if (start == no_id) return {};

  const face_adjacency& adjacency = mesh.adjacency();
  bool conforming = true;
  element_id current = start;
  do {
    const element& record = mesh.element(current);
    const auto f = exit_face(record, e);
    // Links that are not mutual can lead off the edge, or into a loop that misses the start.
    if (!f || shell.size() == mesh.element_count()) return {};
    shell.push_back(current);
    const face_link link = adjacency.neighbours(current, *f);
    const element_id next = link.is_split() ? across_half(element_face(record, *f), link, e) : link.first;
    conforming = conforming && !link.is_split() && (next == no_id || adjacency.conforming_face_toward(next, current));
    current = next;
  } while (current != no_id && current != start);
  return {.closed = current == start, .conforming = conforming};
}

void edge_neighbourhood::gather(const mixed_mesh& mesh, const edge& e, walk_links links, element_id start) {
  sorted_ball(mesh, e[0], links, ball_a);
  sorted_ball(mesh, e[1], links, ball_b);
  const walk_flags flags = links == walk_links::neighbours ? neighbour_shell(mesh, e, shell, start)
                                                           : shell_within(mesh, e, ball_a, ball_b, shell);
  closed = flags.closed;
  conforming = flags.conforming;
}

walk_flags collect_edge_shell(const mixed_mesh& mesh, const edge& e, walk_links links, id_list& shell) {
  if (links == walk_links::neighbours) return neighbour_shell(mesh, e, shell, no_id);
  id_list ball_a, ball_b;
  sorted_ball(mesh, e[0], links, ball_a);
  sorted_ball(mesh, e[1], links, ball_b);
  return shell_within(mesh, e, ball_a, ball_b, shell);
}

}  // namespace quor::brickwork
