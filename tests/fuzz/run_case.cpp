/*
 * Turns a string of bytes into a complete input for the mesher. The settings are read first, then
 * a regular block of cells, then edits that damage or extend the block, its walls and the optional
 * inputs. The edits work in units of one cell, and only the last step scales the lengths and fills
 * the record. Along the way a flag tracks whether the input is still one that the mesher has to
 * accept. The order and number of the reads are the format of the corpus, so an added or moved
 * read changes the meaning of stored files.
 */
#include "fuzz/run_case.hpp"

#include <cmath>
#include <limits>
#include <new>

#include "geometry/primitives.hpp"
#include "gridkit/conversions.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

// Bounds the work for one input: 12 bytes and 24 edits of 5 make 132, and bytes after that are
// ignored.
constexpr unsigned max_edits = 24;
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class byte_reader {
public:
  explicit byte_reader(byte_span bytes) : bytes_(bytes) {}

  // The position stops at the end, so at_end can test for equality however many zeros are read
  // afterwards.
  unsigned next() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }
  bool at_end() const { return position_ == bytes_.size(); }

private:
  byte_span bytes_;
  std::size_t position_ = 0;
};

// Choice 0 takes the first value, so each list starts with its default. Choices wrap round: 7
// among six values takes the second.
double one_of(unsigned choice, std::initializer_list<double> values) { return values.begin()[choice % values.size()]; }

/// From -2 to 2 in steps of 1/64, so that points often fall exactly into one another's planes.
double offset(unsigned byte) { return static_cast<std::int8_t>(byte) / 64.0; }

double& coordinate(vec3& p, unsigned axis) { return axis % 3 == 0 ? p.x : axis % 3 == 1 ? p.y : p.z; }

/// Zero bytes give the defaults. No size is so fine that the mesh grows large.
mesher::settings_type read_settings(byte_reader& in) {
  mesher::settings_type settings;
  settings.mode = in.next() % 3;
  unsigned flags = in.next();
  // A set bit flips a flag from its default instead of setting it. A byte of 5 has bits 0 and 2
  // set, so it flips refine and conformal.
  for (bool* flag :
       {&settings.refine, &settings.compact_nodes, &settings.conformal, &settings.smooth_nodes, &settings.add_nodes,
        &settings.remove_nodes, &settings.transform_elements, &settings.layer_nodes}) {
    *flag ^= flags % 2 != 0;
    flags /= 2;
  }
  // One byte holds three independent choices as mixed digits. For 14, strictness is 15 % 3 = 0,
  // subdomain_rule is 4 % 3 = 1, and the edge qualities are on since 14 / 9 = 1 is odd.
  const unsigned rules = in.next();
  settings.strictness = (rules + 1) % 3;
  settings.subdomain_rule = rules / 3 % 3;
  settings.compute_edge_qualities = rules / 9 % 2 != 0;
  settings.optim_level = (in.next() + 3) % 6;
  // A byte below 128 leaves the default limit. Larger ones give limits from 0 to 127, so 130
  // allows 2.
  if (const unsigned limit = in.next(); limit >= 128) settings.nodes_limit = limit - 128;
  settings.target_metric = one_of(in.next(), {0, 0.5, 1, 3, 1e9, -1});
  settings.max_gradation = one_of(in.next(), {0.5, 0.2, 1, 1e9});
  const unsigned weights = in.next();
  settings.optim_weight = one_of(weights, {0.6, 0, 1, 0.3});
  settings.quad_tolerance = one_of(weights / 4, {1e-4, 0, 0.1, 1});
  return settings;
}

/// A mesh, its surface and the optional inputs, while they are edited.
class draft {
public:
  draft(byte_reader& in, unsigned mode) : mode_(mode) {
    const auto kind = static_cast<shape>(3 - in.next() % 4);
    cells_a_side_ = 1 + in.next() % 3;
    mesh_ = make_block(kind, cells_a_side_, one_of(in.next(), {0, 0.2}));
    wrap_mesh();
    // Turning all walls round leaves intact_ set, so the mesher must cope with either orientation.
    if (in.next() % 2 != 0)
      for (face& f : faces_) f = reversed(f);
  }

  void edit(byte_reader& in) {
    const unsigned kind = in.next() % 32;
    // A braced list is evaluated from left to right, so the bytes go to item, a, b and c in that
    // order. A function call's arguments would not guarantee this.
    const arguments with{in.next(), in.next(), in.next(), in.next()};
    if (kind < 8)
      move_nodes(kind, with);
    else if (kind < 16)
      edit_faces(kind - 8, with);
    else if (kind < 24)
      add_constraint(kind - 16, with);
    else
      edit_elements(kind - 24, with);
  }

  /// The frame changes last, and the sizes with it, so that the other edits keep their proportions.
  run_case finish(mesher::settings_type settings) {
    // The origin is added before scaling, so it counts in cells: with origin 1e3 and scale 1e-6, a
    // coordinate of 1 becomes 1001 * 1e-6 = 0.001001.
    for (vec3& p : mesh_.points) p = (p + vec3{origin_, origin_, origin_}) * scale_;
    for (double& size : sizes_) size *= scale_;
    settings.target_metric *= scale_;
    // Elements may have come or gone since the last colouring, and the record needs one colour for
    // each.
    if (!colours_.empty()) colours_.resize(mesh_.elements.size());
    return {settings, record(), intact_};
  }

private:
  mesher::data_type record() const {
    mesher::data_type data;
    bool stored = gridkit::assign(data.pos, mesh_.points) && gridkit::assign(data.connectE, edges_) &&
                  gridkit::assign(data.background_mesh, background_) && data.isolated_nodes.copy(isolated_) &&
                  data.soft_nodes.copy(soft_) && data.metrics.copy(sizes_);
    if (mode_ == 1) stored &= gridkit::assign(data.connectM, mesh_.elements) && data.colors.copy(colours_);
    // Mode 2 gets its walls as triangles only. Mode 1 works from the elements and gets walls only
    // if an edit has touched them.
    if (mode_ == 2)
      stored &= gridkit::assign(data.connectB, triangles());
    else if (mode_ == 0 || faces_edited_)
      stored &= gridkit::assign(data.connectB, faces_);
    if (!stored) throw std::bad_alloc();
    return data;
  }

  struct arguments {
    unsigned item, a, b, c;

    vec3 shift() const { return {offset(a), offset(b), offset(c)}; }
  };

  // There is always a node to choose, because the block has some and no edit removes points. Ids
  // stay valid for the same reason.
  node_id node(unsigned choice) const { return choice % count_of(mesh_.points); }

  node_id add_point(const vec3& p) {
    mesh_.points.push_back(p);
    return count_of(mesh_.points) - 1;
  }

  void wrap_mesh() { faces_ = outer_faces_of(mesh_.elements); }

  std::vector<triangle> triangles() const {
    std::vector<triangle> halves;
    for (const face& f : faces_) {
      halves.push_back(as_triangle(f));
      if (!is_triangle(f)) halves.push_back(corner_triangle(f, 2));
    }
    return halves;
  }

  void move_nodes(unsigned kind, const arguments& with) {
    std::vector<vec3>& points = mesh_.points;
    vec3& p = points[node(with.item)];
    if (kind == 0) {
      // Once for each node, a move of a sixteenth of a cell spoils nothing.
      intact_ &= !nudged_.test(node(with.item));
      // Set after the test above, so that the first move passes and a second move of the same node
      // clears intact_.
      nudged_.set(node(with.item));
      p += with.shift() / 32;
      return;
    }
    intact_ = false;
    switch (kind) {
      case 1: p += with.shift(); break;
      // Pulls the node towards another one. A factor of 0 puts both in the same place under
      // different ids, and 1e-9 leaves them almost touching.
      case 2: p = points[node(with.a)] + (p - points[node(with.a)]) * one_of(with.b, {0, 0.5, 0.1, 1e-3, 1e-9}); break;
      case 3: p += with.shift() * one_of(with.item / 64, {1e-3, 1e-7, 1e-11, 1e-15}); break;
      case 4: coordinate(p, with.a) = one_of(with.b, {not_a_number, infinity, -infinity, 1e308, 1e-320, 0}); break;
      case 5:
        // A shear if the axes differ, a stretch if they are the same. In the latter case c = 128
        // gives -2 / 2 = -1, which cancels the coordinate and flattens the whole input.
        for (vec3& q : points) coordinate(q, with.a) += offset(with.c) / 2 * coordinate(q, with.b);
        break;
      case 6:
        for (vec3& q : points) {
          // A twist about the z axis that grows with height, by at most 0.5 for each unit of z. It
          // is not an exact rotation, so it also widens the upper layers.
          const double turn = offset(with.a) / 4 * q.z;
          q = {q.x - turn * q.y, q.y + turn * q.x, q.z};
        }
        break;
      default: change_frame(with);
    }
  }

  void change_frame(const arguments& with) {
    // Only noted here and applied in finish, so the last choice wins. The extremes strain the
    // arithmetic: an area at scale 1e160 is about 1e320, beyond the range of a double.
    scale_ = one_of(with.a, {1, 0.1, 1e-6, 1e6, 1e-40, 1e40, 1e-160, 1e160});
    origin_ = one_of(with.b, {0, 0.1, 1e3, -1e7, 1e13});
  }

  void edit_faces(unsigned kind, const arguments& with) {
    // Earlier edits can have removed every wall, and the remainder below must not divide by zero.
    if (faces_.empty()) return;
    const std::size_t chosen = with.item % faces_.size();
    // A copy, because the cases below erase, overwrite or append to faces_ and still need the old
    // face.
    const face f = faces_[chosen];
    faces_edited_ = true;
    // Cutting a quad in two keeps the surface. In mode 1 even that adds walls to a record that
    // would have none, so there it counts as damage.
    intact_ &= kind == 0 && mode_ != 1;
    switch (kind) {
      case 0:
        if (is_triangle(f)) break;
        faces_[chosen] = triangle_face(corner_triangle(f, with.a));
        faces_.push_back(triangle_face(corner_triangle(f, with.a + 2)));
        break;
      case 1: faces_.erase(faces_.begin() + chosen); break;
      case 2: faces_[chosen] = reversed(f); break;
      case 3: faces_.push_back(with.a % 2 == 0 ? f : reversed(f)); break;
      case 4: faces_[chosen][with.a % 4] = node(with.b); break;
      case 5: faces_.push_back(triangle_face(node(with.a), node(with.b), node(with.c))); break;
      case 6: {
        // Replaces the wall by a fan of triangles around a new point, three for a triangle and
        // four for a quad. The fan keeps the border of the wall, so a closed surface stays closed.
        const node_id apex = add_point(centroid(mesh_.points, nodes_of(f)) + with.shift());
        faces_.erase(faces_.begin() + chosen);
        for (const auto& [from, to] : sides_of(f)) faces_.push_back(triangle_face(from, to, apex));
        break;
      }
      default: add_cube(with);
    }
  }

  void add_cube(const arguments& with) {
    // The item byte packs shape, orientation and side. For 11, the remainder 1 gives T4, 11 / 2 %
    // 4 = 1 adds the faces unreversed only, and 11 / 8 = 1 picks side 1. Orientation 0 adds them
    // reversed only, while 2 and 3 add both.
    const plain_mesh cube = make_block(with.item % 2 == 0 ? shape::H8 : shape::T4, 1);
    const node_id first = count_of(mesh_.points);
    const double side = one_of(with.item / 8, {0.5, 1, 0.2});
    for (const vec3& p : cube.points) add_point(vec3{1, 1, 1} + with.shift() + p * side);
    for (face f : outer_faces_of(cube.elements)) {
      // The cube numbers its nodes from 0. Only the slots in use are shifted, so the spare slot of
      // a triangle keeps its marker.
      for (unsigned k = 0; k < node_count(f); ++k) f[k] += first;
      if (with.item / 2 % 4 != 0) faces_.push_back(f);
      if (with.item / 2 % 4 != 1) faces_.push_back(reversed(f));
    }
  }

  void add_constraint(unsigned kind, const arguments& with) {
    intact_ = false;
    const node_id chosen = node(with.item);
    // Held by value, since add_point can reallocate the points.
    const vec3 nearby = mesh_.points[chosen] + with.shift();
    switch (kind) {
      case 0: return isolated_.push_back(chosen);
      case 1: return isolated_.push_back(add_point(nearby));
      case 2: return edges_.push_back({chosen, node(with.a)});
      case 3: return edges_.push_back({chosen, add_point(nearby)});
      case 4:
        // The item byte also decides whether the soft node is new. 130 takes an existing node, and
        // 130 % 4 = 2 gives it size 2.
        soft_.push_back(with.item < 128 ? add_point(nearby) : chosen);
        return set_size(soft_.back(), one_of(with.item, {0.5, 0.3, 2, 0}));
      case 5: return set_size(chosen, one_of(with.a, {0.3, 0.6, 2, 1e300, -1, not_a_number, infinity}));
      case 6: return add_background(with);
      default:
        if (!background_.empty()) background_[with.item % background_.size()][with.a % 4] = node(with.b);
    }
  }

  void set_size(node_id n, double size) {
    // Nodes skipped by the resize get size 0, and those beyond the end have no entry.
    if (n >= sizes_.size()) sizes_.resize(n + 1);
    sizes_[n] = size;
  }

  void add_background(const arguments& with) {
    const plain_mesh box = make_block(shape::T4, 1);
    const node_id first = count_of(mesh_.points);
    for (const vec3& p : box.points) {
      const node_id corner = add_point(with.shift() + p * cells_a_side_ * one_of(with.item, {1, 2}));
      set_size(corner, one_of(with.item / 2 + corner, {0.5, 1, 2}));
    }
    // A new background mesh replaces the old one, whose nodes stay among the points because
    // removing them would shift later ids.
    background_.clear();
    for (const element& t : box.elements)
      background_.push_back({first + t[0], first + t[1], first + t[2], first + t[3]});
  }

  void edit_elements(unsigned kind, const arguments& with) {
    std::vector<element>& elements = mesh_.elements;
    if (elements.empty()) return;
    const std::size_t chosen = with.item % elements.size();
    const element e = elements[chosen];
    intact_ &= kind == 0;
    switch (kind) {
      case 0:
        colours_.resize(elements.size());
        colours_[chosen] = with.a % 4;
        return;
      // The byte 255 empties a slot of the element. Code that takes faces from elements must then
      // test has_no_gap first.
      case 1: elements[chosen][with.a % 8] = with.b == 255 ? no_id : node(with.b); return;
      case 2: return elements.push_back(e);
      case 3:
        if (has_no_gap(e)) append(faces_, faces_of(e));
        return;
      // An element with a gap is erased and nothing takes its place.
      case 4: elements.erase(elements.begin() + chosen); return split_about_centre(e, with);
      default:
        // Removes one to eight elements in a row, stopping at the end of the list. With chosen = 5
        // and a = 10, it takes 5, 6 and 7 if there are that many.
        elements.erase(elements.begin() + chosen,
                       elements.begin() + std::min(elements.size(), chosen + 1 + with.a % 8));
        // The walls follow the new outline, which drops earlier edits to them. If no element is
        // left, there are no walls either.
        if (std::ranges::all_of(elements, has_no_gap)) wrap_mesh();
    }
  }

  static bool has_no_gap(const element& e) { return !contains(nodes_of(e), no_id); }

  void split_about_centre(const element& e, const arguments& with) {
    if (!has_no_gap(e)) return;
    // The centre moves by at most 2 / 4 = 0.5 along each axis, enough to reach the sides of a unit
    // cell and give flat elements.
    const node_id centre = add_point(centroid(mesh_.points, nodes_of(e)) + with.shift() / 4);
    for (const face& f : faces_of(e))
      mesh_.elements.push_back(is_triangle(f) ? tet_record(f[2], f[1], f[0], centre)
                                              : pyramid_record(f[0], f[1], f[2], f[3], centre));
  }

  unsigned mode_;
  unsigned cells_a_side_;
  plain_mesh mesh_;
  std::vector<face> faces_;
  std::vector<edge> edges_;
  std::vector<tet> background_;
  id_list isolated_, soft_, colours_;
  std::vector<double> sizes_;
  double scale_ = 1, origin_ = 0;
  bit_vector nudged_;
  bool faces_edited_ = false;
  // Goes from true to false and never back.
  bool intact_ = true;
};

}  // namespace

run_case decode_run_case(byte_span bytes) {
  byte_reader in(bytes);
  const mesher::settings_type settings = read_settings(in);
  draft input(in, settings.mode);
  // An edit cut short by the end of the input is completed with zeros: 14 bytes give one edit with
  // a kind, an item and three zeros.
  for (unsigned edits = 0; edits < max_edits && !in.at_end(); ++edits) input.edit(in);
  return input.finish(settings);
}

}  // namespace quor::brickwork
