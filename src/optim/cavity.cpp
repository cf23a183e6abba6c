/*
 * Smooths nodes by moving them towards the positions their elements ask for. A move fetches the
 * ball, averages the wished displacements, lists the edges at the node and hands all this to
 * search_, whose result is the ratio returned. The lists ball_, elements_ and edges_ are shared
 * scratch that later moves refill. The source of the balls, table_ or a walk along neighbour
 * links, also decides which elements are searched for edges.
 */
#include "optim/cavity.hpp"

#include <algorithm>

#include "core/id_lists.hpp"
#include "mesh/walks.hpp"
#include "optim/ideal_positions.hpp"

namespace quor::brickwork {
namespace {

constexpr step_rule node_steps{
    .reach = 0.5, .slowed_by_sizes = true, .finest = 0.0025, .coarsest = 0.25, .most_steps = 40};
constexpr step_rule element_steps{
    .reach = 0.05, .slowed_by_sizes = false, .finest = 0.001, .coarsest = 0.1, .most_steps = 10};

/// How hard an element of this quality pulls on its nodes. Elements no better than this all pull alike.
constexpr double hopeless_quality = 0.001;
constexpr double hopeless_pull = 1e6;

double pull_weight(double quality) { return quality > hopeless_quality ? 1 / (quality * quality) : hopeless_pull; }

}  // namespace

template <class Mesh>
double cavity<Mesh>::relocate_node(node_id node, double p) {
  const id_span ball = ball_of(node);
  if (ball.empty()) return 1;
  edges_.clear();
  append_edges_at(node, ball);
  const node_displacement wish{node, pull_on(node, ball, exponent(p))};
  return search_.improve({{&wish, 1}, ball, edges_, exponent(p)}, node_steps);
}

template <class Mesh>
double cavity<Mesh>::relocate_nodes(id_span nodes, double p) {
  double best = 1;
  for (node_id node : nodes) best = std::max(best, relocate_node(node, p));
  return best;
}

template <class Mesh>
double cavity<Mesh>::relocate_unsettled_nodes(id_span nodes, double p) {
  double best = 1;
  for (node_id node : nodes) {
    if (settled_.test(node) || ball_of(node).empty()) continue;
    const double ratio = relocate_node(node, p);
    // The move has changed the elements of the ball, so their corners, this node included, are due
    // for a new try.
    if (ratio > 1) {
      for (element_id e : ball_of(node))
        for (node_id other : nodes_of(mesh_.element(e))) settled_.reset(other);
    } else if (search_.was_idle()) {
      settled_.set(node);
    }
    best = std::max(best, ratio);
  }
  return best;
}

template <class Mesh>
double cavity<Mesh>::relocate_element_nodes(element_id e, double p, const bit_vector& fixed) {
  static_vector<node_displacement, 8> wishes;
  elements_.clear();
  edges_.clear();
  for (node_id node : nodes_of(mesh_.element(e))) {
    const id_span ball = fixed.test(node) ? id_span{} : ball_of(node);
    // A corner with an empty ball keeps its place in the list, but its sum has no terms and asks
    // for no displacement.
    wishes.push_back({node, pull_on(node, ball, exponent(p))});
    append(elements_, ball);
    append_edges_at(node, ball);
  }
  if (elements_.empty()) return 1;
  sort_unique(elements_);
  // An edge between two corners is listed from both ends, as {a, b} and {b, a}. With the smaller
  // id first, sort_unique merges the two.
  for (edge& ends : edges_)
    if (ends[0] > ends[1]) ends = reversed(ends);
  sort_unique(edges_);
  return search_.improve({wishes, elements_, edges_, exponent(p)}, element_steps);
}

// A walked ball is a view of ball_, which the next walk overwrites, so relocate_element_nodes
// copies each ball before it asks for another.
template <class Mesh>
id_span cavity<Mesh>::ball_of(node_id node) {
  if (balls_tabled_) return table_.ball(node);
  return element_ball(mesh_, node, ball_) ? id_span(ball_) : id_span{};
}

/// The weighted mean of the displacements that the elements of the ball ask for.
template <class Mesh>
vec3 cavity<Mesh>::pull_on(node_id node, id_span ball, double p) const {
  const placement_field nodes{mesh_.points(), mesh_.sizes(), p};
  vec3 sum;
  double total_weight = 0;
  for (element_id e : ball) {
    const auto& record = mesh_.element(e);
    const double weight = pull_weight(mesh_.quality(e));
    sum += weight * (ideal_node_position(nodes, record, *node_index(record, node)) - nodes.points[node]);
    total_weight += weight;
  }
  return total_weight > 0 ? sum / total_weight : sum;
}

template <class Mesh>
void cavity<Mesh>::append_edges_at(node_id node, id_span ball) {
  // An edge of a closed ball has three elements or more, so the first two have none of their own.
  const std::size_t skipped = balls_tabled_ ? 0 : std::min<std::size_t>(2, ball.size());
  stamp_array& seen = mesh_.stamps();
  seen.new_stamp();
  // A tabled ball may be open, and an edge on the border can have a single element, so there
  // nothing is skipped.
  for (element_id e : ball.subspan(skipped)) {
    const auto& record = mesh_.element(e);
    for (node_id other : node_neighbours(record, *node_index(record, node)))
      if (seen.visit(other)) edges_.push_back({node, other});
  }
}

template class cavity<tet_mesh>;
template class cavity<mixed_mesh>;

}  // namespace quor::brickwork
