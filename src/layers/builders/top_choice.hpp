#pragma once

#include <optional>

#include "layers/builders/candidate_shapes.hpp"
#include "layers/builders/element_builder.hpp"

namespace quor::brickwork {

/// Fixes the tops of a hexahedron or a wedge one by one, always the most attractive next, from the builder's pools.
/// A proposed position becomes a node of the kernel when it is chosen; it is freed again unless `finish` hands it on.
class top_choice {
public:
  /// Above each corner, or above two opposite sides of a quadrangle.
  top_choice(element_builder& builder, const base_face& base, footing above);
  top_choice(const top_choice&) = delete;
  top_choice& operator=(const top_choice&) = delete;
  ~top_choice();

  /// By corner or side; `no_id` where there is none.
  const face& tops() const { return tops_; }
  unsigned first_fixed() const { return order_.front(); }

  /// Whether the quadrangles of the element should be plane: the base is, and so is every lateral face fixed so far.
  /// Once clear, it stays clear for every later choice on this base.
  bool wants_flat_faces() const { return flat_; }
  void give_up_flat_faces() { flat_ = false; }

  /// Keeps the tops that are fixed, in their order, and chooses the others. False when a pool runs dry, or a top that
  /// was kept no longer suits the ones before it. `builder.pools` is left as it is.
  bool choose_top_nodes();

  /// Makes the next choice fix this top anew. A node made for it stays in the kernel until that choice starts.
  void reopen(unsigned index);

  /// The first top was chosen blindly and the last with all others known: this keeps only the last.
  /// False, with nothing changed, unless every top is fixed.
  bool reopen_all_but_last();

  /// Hands the new nodes over to the element, if there is one.
  std::optional<built_element> finish(const std::optional<shaped_element>& shaped, const face& element_tops);

private:
  unsigned top_count() const { return above_ == footing::side ? 2 : base_.corner_count(); }
  void keep_face_nodes();
  bool still_suits(unsigned index, node_id top) const;
  void drop_unpaired_sides();
  std::optional<unsigned> most_attractive() const;
  node_id node_for(const candidate_point& candidate);
  void fix(unsigned index, node_id top);
  bool lateral_faces_are_flat(unsigned corner) const;

  element_builder& builder_;
  const base_face& base_;
  footing above_;
  top_pools& pools_;
  bool flat_;

  face tops_{no_id, no_id, no_id, no_id};
  static_vector<unsigned, 4> order_;
  static_vector<node_id, 4> new_nodes_;
};

}  // namespace quor::brickwork
