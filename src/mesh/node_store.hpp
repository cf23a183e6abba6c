#pragma once

#include <span>
#include <vector>

#include "core/column_pool.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The position and the target size of every node; a size of 0 is no size. Two meshes may stand on one node store.
class node_store {
public:
  /// The number of ids, the free ones included.
  id_type count() const { return points_.size(); }
  id_type live_count() const { return points_.live_count(); }
  id_type capacity() const { return points_.capacity(); }
  bool is_free(node_id n) const { return points_.is_free(n); }

  const std::vector<vec3>& points() const { return points_.columns(); }
  const vec3& point(node_id n) const { return points_[n]; }
  void set_point(node_id n, const vec3& point) { points_[n] = point; }
  std::span<double> sizes() { return sizes_; }
  std::span<const double> sizes() const { return sizes_; }

  void reserve(id_type nodes) {
    sizes_.reserve(nodes);
    points_.reserve(nodes);
  }

  node_id add(vec3 point, double size) {
    if (live_count() == capacity()) reserve(points_.capacity_for(1));
    const node_id n = points_.add(point);
    if (n == sizes_.size()) sizes_.emplace_back();
    sizes_[n] = size;
    return n;
  }

  void free(node_id n) {
    points_.release(n);
    sizes_[n] = 0;
  }

  /// Closes the gaps, keeping the order. Returns each node's new id, `no_id` for a free one.
  id_list compact() {
    id_list new_ids = points_.compact();
    compact_values(sizes_, new_ids);
    return new_ids;
  }

private:
  column_pool<vec3> points_;
  std::vector<double> sizes_;
};

}  // namespace quor::brickwork
