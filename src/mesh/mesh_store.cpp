/*
 * Keeps the elements of a mesh in a pool, with neighbours, tags, qualities and marks in parallel
 * arrays under the same id, and links each node to one element that holds it. Every change of the
 * element count must reach all these arrays together. Room is reserved before elements are added,
 * so that running out of memory does not leave the arrays at different lengths. Bulk loading
 * leaves the links to `build_neighbours` and `rebuild_node_elements`, whereas `replace_elements`
 * renews them for its patch. Compaction renumbers the ids held here and returns the map from old
 * to new.
 */
#include "mesh/mesh_store.hpp"

#include <new>
#include <utility>

namespace quor::brickwork {
namespace {

// Turns a failed allocation into false; other exceptions pass through.
template <class Growth>
bool memory_allows(Growth grow) {
  try {
    grow();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Throws `std::bad_alloc` so that `memory_allows` treats too many ids like a lack of memory. The
// count must stay below `no_id`, which stands for an absent id.
id_type checked_count(std::size_t count) {
  if (count >= no_id) throw std::bad_alloc();
  return static_cast<id_type>(count);
}

}  // namespace

// ---- Nodes

template <class Traits>
node_id mesh_store<Traits>::add_node(vec3 point, double size) {
  const node_id n = nodes_->add(point, size);
  // `node_elements_` may be shorter than the node store. Where an entry exists it is reset, so
  // that a new node under a used id does not inherit a link.
  if (n < node_elements_.size()) node_elements_[n] = no_id;
  return n;
}

template <class Traits>
void mesh_store<Traits>::free_node(node_id n) {
  nodes_->free(n);
  if (n < node_elements_.size()) node_elements_[n] = no_id;
}

template <class Traits>
bool mesh_store<Traits>::load_nodes(point_span points, std::span<const double> sizes) {
  // Room for the whole batch is made first, so a failure adds no node.
  if (!memory_allows([&] { nodes_->reserve(checked_count(node_count() + points.size())); })) return false;
  // Points beyond the end of `sizes` get 0: with five points and three sizes, the last two do.
  // `index_loose_nodes` passes over such nodes.
  for (std::size_t i = 0; i < points.size(); ++i) add_node(points[i], i < sizes.size() ? sizes[i] : 0.0);
  return true;
}

template <class Traits>
void mesh_store<Traits>::bind_nodes(std::shared_ptr<node_store> nodes) {
  // The index is emptied while the old store is still bound, and bound to the new points only
  // after the switch.
  loose_nodes.clear();
  nodes_ = std::move(nodes);
  loose_nodes.rebind(points());
  node_elements_.resize(std::min<std::size_t>(node_elements_.size(), node_count()));
}

// ---- Elements

template <class Traits>
void mesh_store<Traits>::set_element_qualities(id_span ids, std::span<const double> qualities) {
  assert(ids.size() == qualities.size());
  for (std::size_t i = 0; i < ids.size(); ++i) qualities_[ids[i]] = qualities[i];
}

// Links neither neighbours nor nodes; the caller has to do that afterwards.
template <class Traits>
element_id mesh_store<Traits>::add_element(element_type nodes, tag_type tag, double quality) {
  assert(tag != freed_tag);
  make_room(1);
  const element_id e = elements_.add(nodes);
  // An id equal to the array length is a new slot at the end, so each array grows by one. A
  // smaller id is a reused slot, whose old values are overwritten below.
  if (e == tags_.size()) {
    neighbours_.emplace_back();
    tags_.emplace_back();
    qualities_.emplace_back();
    marks_.emplace_back();
  }
  neighbours_[e].fill(no_id);
  tags_[e] = tag;
  qualities_[e] = quality;
  marks_[e] = current_mark_;
  return e;
}

template <class Traits>
bool mesh_store<Traits>::load_elements(std::span<const element_type> elements, tag_type tag) {
  if (!memory_allows([&] { make_room(elements.size()); })) return false;
  for (const element_type& nodes : elements) add_element(nodes, tag);
  return true;
}

template <class Traits>
bool mesh_store<Traits>::replace_elements(id_span old_ids, std::span<const element_type> new_elements,
                                          std::span<const double> qualities, id_list& new_ids) {
  // `new_ids` is cleared next, which would destroy `old_ids` if both were the same list.
  assert(new_elements.size() == qualities.size() && (new_ids.empty() || old_ids.data() != new_ids.data()));
  new_ids.clear();
  if (old_ids.empty()) return new_elements.empty();
  // Planning comes before any change, so a refused replacement leaves the elements as they were.
  if (!linker_.plan(*this, old_ids, new_elements)) return false;

  // Three old and five new elements reuse three ids and add two; five old and three new reuse
  // three and free two.
  const std::size_t reused = std::min(old_ids.size(), new_elements.size());
  make_room(new_elements.size() - reused);
  new_ids.resize(new_elements.size());

  // Read now, because the slot of the first old element may be rewritten or freed below.
  const tag_type first_tag = tag(old_ids.front());
  // Must run while the slots still hold the old nodes.
  for (element_id e : old_ids) unlink_element_nodes(e);
  for (std::size_t i = 0; i < reused; ++i) rewrite_element(new_ids[i] = old_ids[i], new_elements[i], qualities[i]);
  for (std::size_t i = reused; i < new_ids.size(); ++i)
    new_ids[i] = add_element(new_elements[i], first_tag, qualities[i]);
  for (element_id e : old_ids.subspan(reused)) free_element(e);
  linker_.apply(*this, new_ids);
  // Comes last, when the new elements are in place, to attach the nodes that were unlinked above.
  set_node_elements(new_ids);
  return true;
}

// Cuts the element arrays alone. Links from kept elements or nodes to the removed ids are not
// looked for here.
template <class Traits>
void mesh_store<Traits>::truncate_elements(id_type count) {
  assert(count <= element_count());
  elements_.truncate(count);
  neighbours_.resize(count);
  tags_.resize(count);
  qualities_.resize(count);
  marks_.resize(count);
}

// ---- Links

template <class Traits>
bool mesh_store<Traits>::build_neighbours() {
  face_hash<face_type> faces;
  faces.reset(std::size_t{max_faces} * live_element_count());
  // Each element owns `max_faces` consecutive face numbers: with four, element 3 starts at 12. A
  // refused face ends the build before `neighbours_` is written.
  for (element_id e = 0; e < element_count(); ++e)
    if (is_live(e) && !faces.insert_faces(elements_[e], e * max_faces)) return false;
  faces.write_neighbours(neighbours_);
  return true;
}

template <class Traits>
void mesh_store<Traits>::rebuild_node_elements() {
  node_elements_.assign(node_count(), no_id);
  // Outside elements go first, so that a node on the border is linked last by an inside element.
  for (element_id e = 0; e < element_count(); ++e)
    if (tags_[e] == outside_tag) link_element_nodes(e);
  for (element_id e = 0; e < element_count(); ++e)
    if (is_inside(e)) link_element_nodes(e);
}

template <class Traits>
void mesh_store<Traits>::keep_attached_nodes(id_list& nodes) const {
  std::erase_if(nodes, [&](node_id n) { return !is_attached(n); });
}

template <class Traits>
id_type mesh_store<Traits>::count_used_nodes() const {
  // Of ten entries with three at `no_id`, seven nodes are in use.
  return count_of(node_elements_) - static_cast<id_type>(std::ranges::count(node_elements_, no_id));
}

template <class Traits>
id_type mesh_store<Traits>::index_loose_nodes(id_span nodes) {
  id_list distinct(nodes.begin(), nodes.end());
  sort_unique(distinct);
  const id_type before = loose_nodes.size();
  for (node_id n : distinct)
    if (n < node_count() && !is_attached(n) && size(n) > 0) loose_nodes.insert(n);
  return loose_nodes.size() - before;
}

// ---- The store as a whole

// The pool grows last: whatever fails, the other arrays have at least its capacity.
template <class Traits>
void mesh_store<Traits>::reserve_elements(id_type count) {
  neighbours_.reserve(count);
  tags_.reserve(count);
  qualities_.reserve(count);
  marks_.reserve(count);
  elements_.reserve(count);
}

template <class Traits>
void mesh_store<Traits>::make_room(std::size_t count) {
  // Freed slots count as room: with 90 live elements and a capacity of 100, adding 10 needs no
  // growth and adding 11 does.
  if (live_element_count() + count > element_capacity()) reserve_elements(elements_.capacity_for(count));
}

template <class Traits>
bool mesh_store<Traits>::reserve(id_type nodes, id_type elements) {
  return memory_allows([&] {
    nodes_->reserve(nodes);
    node_elements_.reserve(nodes);
    reserve_elements(elements);
    // One stamp array serves both nodes and elements, so it takes the larger count.
    stamps_.reserve(std::max(nodes, elements));
  });
}

template <class Traits>
id_list mesh_store<Traits>::compact_elements() {
  id_list new_ids = elements_.compact();
  // The map has one entry per old id. If the count is unchanged, nothing was removed and no id
  // needs renumbering.
  if (element_count() == new_ids.size()) return new_ids;
  compact_values(neighbours_, new_ids);
  compact_values(tags_, new_ids);
  compact_values(qualities_, new_ids);
  compact_values(marks_, new_ids);
  // Moving the rows is not enough: the ids inside them, and those in `node_elements_`, still
  // follow the old numbering.
  for (neighbour_row& row : neighbours_) renumber_ids(row, new_ids);
  renumber_ids(node_elements_, new_ids);
  return new_ids;
}

// Renumbers the nodes inside the elements. Node ids kept elsewhere, as in `hard_input`, are left
// to the caller, who can use the returned map.
template <class Traits>
id_list mesh_store<Traits>::compact_nodes() {
  id_list new_ids = nodes_->compact();
  if (node_count() == new_ids.size()) return new_ids;
  for (element_id e = 0; e < element_count(); ++e) renumber_ids(elements_[e], new_ids);
  compact_values(node_elements_, new_ids);
  return new_ids;
}

template <class Traits>
void mesh_store<Traits>::clear_elements() {
  elements_ = column_pool<element_type>();
  release_storage(neighbours_);
  release_storage(tags_);
  release_storage(qualities_);
  release_storage(marks_);
  // The nodes outlive the elements here, so each becomes unattached.
  std::ranges::fill(node_elements_, no_id);
}

// Empties the node store in place instead of dropping the pointer, so whoever shares the store
// sees it empty too.
template <class Traits>
void mesh_store<Traits>::clear() {
  clear_elements();
  *nodes_ = node_store();
  release_storage(node_elements_);
  stamps_ = stamp_array();
  release_storage(walk_stack_);
  linker_ = patch_linker<Traits>();
  hard_input = hard_entities<face_type>();
  hard_work = hard_entities<face_type>();
  loose_nodes.clear();
}

template class mesh_store<tet_traits>;
template class mesh_store<mixed_traits>;

}  // namespace quor::brickwork
