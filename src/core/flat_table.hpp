// Hashed sets and maps that hold their entries in one array.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ids.hpp"

namespace quor::brickwork {

template <class Key, class Value>
struct map_entry {
  Key key;
  Value value;
};

/// A set of keys, or with a `Value` a map. `Rule` has `hash(key)`, whose high bits must be well mixed, and
/// `equal(key, key)`. A key is stored as it was first inserted.
///
/// The entries lie in the order of their insertion, whatever their hashes; erasing one moves the last into its place.
/// Inserting and erasing invalidate pointers to entries. A table that cannot grow throws and is left as it was.
template <class Key, class Rule, class Value = void>
class flat_table {
  static constexpr bool is_set = std::is_void_v<Value>;

public:
  using value_type = std::conditional_t<is_set, Key, map_entry<Key, Value>>;
  /// The value of a map entry may be changed in place; a key never.
  using pointer = std::conditional_t<is_set, const value_type*, value_type*>;

  struct insertion {
    pointer entry;  ///< The new entry, or the one that was there.
    bool inserted;
  };

  id_type size() const { return count_of(entries_); }
  bool empty() const { return entries_.empty(); }
  const value_type* begin() const { return entries_.data(); }
  const value_type* end() const { return entries_.data() + entries_.size(); }
  const value_type& operator[](id_type position) const { return entries_[position]; }

  /// The position of the key among the entries.
  std::optional<id_type> index_of(const Key& key) const {
    if (empty()) return std::nullopt;
    const id_type position = slots_[slot_of(key, Rule::hash(key))].position;
    if (position == no_id) return std::nullopt;
    return position;
  }

  bool contains(const Key& key) const { return index_of(key).has_value(); }

  /// The entry with an equal key, or null.
  const value_type* find(const Key& key) const {
    const auto position = index_of(key);
    return position ? &entries_[*position] : nullptr;
  }
  pointer find(const Key& key) { return const_cast<pointer>(std::as_const(*this).find(key)); }

  /// `insert(key)` for a set, `insert({key, value})` for a map. Nothing changes when an equal key is present.
  insertion insert(const value_type& entry) {
    if (2 * entries_.size() >= slots_.size()) rehash(std::max(2 * slots_.size(), least_slots));
    const std::uint32_t hash = Rule::hash(key_of(entry));
    slot& place = slots_[slot_of(key_of(entry), hash)];
    if (place.position != no_id) return {&entries_[place.position], false};
    entries_.push_back(entry);
    place = {hash, size() - 1};
    return {&entries_.back(), true};
  }

  /// Tells whether the key was present. Never allocates.
  bool erase(const Key& key) {
    if (empty()) return false;
    const std::size_t s = slot_of(key, Rule::hash(key));
    const id_type position = slots_[s].position;
    if (position == no_id) return false;
    close_gap(s);
    if (const id_type last = size() - 1; position != last) {
      std::size_t moved = home(Rule::hash(key_of(entries_[last])));
      while (slots_[moved].position != last) moved = next(moved);
      slots_[moved].position = position;
      entries_[position] = std::move(entries_[last]);
    }
    entries_.pop_back();
    return true;
  }

  /// Keeps the storage, and costs no more than the entries did, however large the table once was.
  void clear() {
    if (slots_.size() <= sparse_slots_per_entry * entries_.size()) {
      std::ranges::fill(slots_, slot{});
    } else {
      for (const value_type& entry : entries_)
        for (std::size_t s = home(Rule::hash(key_of(entry))); slots_[s].position != no_id; s = next(s)) slots_[s] = {};
    }
    entries_.clear();
  }

  void reserve(std::size_t count) {
    entries_.reserve(count);
    if (2 * count > slots_.size()) rehash(std::max(std::bit_ceil(2 * count), least_slots));
  }

private:
  /// Slots are probed linearly, and at most half of them are taken.
  struct slot {
    std::uint32_t hash = 0;
    id_type position = no_id;
  };
  static constexpr std::size_t least_slots = 16;
  /// With more slots than this for each entry, clearing visits the entries' chains rather than every slot.
  static constexpr std::size_t sparse_slots_per_entry = 16;

  static const Key& key_of(const value_type& entry) {
    if constexpr (is_set)
      return entry;
    else
      return entry.key;
  }

  std::size_t home(std::uint32_t hash) const { return (std::uint64_t{hash} * slots_.size()) >> 32; }
  std::size_t next(std::size_t s) const { return (s + 1) & (slots_.size() - 1); }

  /// The slot that holds the key, or the empty one where it belongs.
  std::size_t slot_of(const Key& key, std::uint32_t hash) const {
    for (std::size_t s = home(hash);; s = next(s)) {
      const slot& probed = slots_[s];
      if (probed.position == no_id) return s;
      if (probed.hash == hash && Rule::equal(key_of(entries_[probed.position]), key)) return s;
    }
  }

  /// Empties a slot, moving back the later ones that a search would no longer reach.
  void close_gap(std::size_t gap) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = next(gap); slots_[s].position != no_id; s = next(s)) {
      if (((s - home(slots_[s].hash)) & mask) < ((s - gap) & mask)) continue;
      slots_[gap] = slots_[s];
      gap = s;
    }
    slots_[gap] = {};
  }

  void rehash(std::size_t slot_count) {
    for (const slot& old : std::exchange(slots_, std::vector<slot>(slot_count))) {
      if (old.position == no_id) continue;
      std::size_t s = home(old.hash);
      while (slots_[s].position != no_id) s = next(s);
      slots_[s] = old;
    }
  }

  std::vector<value_type> entries_;
  std::vector<slot> slots_;
};

struct same_id {
  static constexpr std::uint32_t hash(id_type id) { return id * 0x9E3779B9U; }
  static constexpr bool equal(id_type a, id_type b) { return a == b; }
};

/// Distinct ids in the order of their insertion, each with its position; it converts to an `id_span`.
using unique_index_set = flat_table<id_type, same_id>;

template <class Value = id_type>
using index_map = flat_table<id_type, same_id, Value>;

}  // namespace quor::brickwork
