// Moves one node, or a few together, along straight lines for as long as the elements round them get better.
#pragma once

#include <optional>
#include <vector>

#include "geometry/near_nodes.hpp"
#include "kernel/size_interpolation.hpp"
#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

class segment_walker;

struct size_following {
  /// A node's size moves with it. Without this, sizes neither count nor change.
  bool use_sizes = false;
  /// Where a moved node reads its size, if anywhere; else the size is interpolated from its neighbours'.
  segment_walker* background = nullptr;
};

/// How a displacement is cut into steps.
struct step_rule {
  double reach;             ///< A step is at most this share of the shortest edge...
  bool slowed_by_sizes;     ///< ...divided, if so, by the largest ratio of the sizes at the ends of an edge.
  double finest, coarsest;  ///< Bounds on a step, as shares of the displacement.
  unsigned most_steps;
};

struct node_displacement {
  node_id node = no_id;
  vec3 by;
};

struct proposed_move {
  /// A node that is not displaced keeps its position and its size.
  std::span<const node_displacement> nodes;
  id_span elements;             ///< All that hold a displaced node, each once.
  std::span<const edge> edges;  ///< At the displaced nodes.
  /// Weighs the worst shape (1) against the worst fit of an edge to the sizes (0).
  double exponent = 1;
};

template <class Mesh>
class line_search {
public:
  line_search(Mesh& mesh, const size_following& sizes) : mesh_(mesh), sizes_(sizes) {}

  bool uses_sizes() const { return sizes_.use_sizes; }

  /// Takes the last step that was better than the one before, stores the new qualities and returns the ratio of the
  /// new value to the old. It returns 1 and changes nothing if the first step is no better, or if the last brings a
  /// node close to a loose node of the mesh.
  double improve(const proposed_move& move, const step_rule& rule);

  /// Whether the last `improve` found no better first step and read nothing but the elements it was given, so that it
  /// would do the same again while they do not change.
  bool was_idle() const { return idle_; }

private:
  struct path {
    node_id node = no_id;
    vec3 start, step;
    double start_size = 0, trial_size = 0, best_size = 0;
    element_id background_hint = no_id;
    std::optional<probed_size> probe;

    bool moves() const { return step != vec3{}; }
    vec3 after(unsigned steps) const { return start + steps * step; }
  };

  unsigned plan_steps(const step_rule& rule);
  void take_reference();
  bool find_sizes(unsigned steps);
  std::optional<probed_size> probe_size(const path& way);
  double value_after(unsigned steps, double to_beat);
  double least_conformity() const;
  double least_quality(double floor);
  bool commit(unsigned steps);
  void place(unsigned steps, double path::*size);
  void put_back();

  Mesh& mesh_;
  size_following sizes_;
  near_nodes near_{{.radius = 0.707, .box_factor = 2.0}};

  // The search under way
  proposed_move move_;
  std::vector<path> paths_;
  bool sizes_vary_ = false;  ///< Enough, along the paths, to be interpolated.
  bool idle_ = false;
  double old_quality_ = 1, old_conformity_ = 1;
  unsigned worst_ = 0;  ///< The position in the element list of the one last found worst.
  std::vector<double> trial_qualities_, best_qualities_;
  std::vector<tet> corner_tets_;
};

}  // namespace quor::brickwork
