/*
 * Builds a wedge on a front face, which becomes one of its triangles or one of its quadrangles. In
 * both cases the builder's pools are filled first, the choice object then fixes the top nodes from
 * them, and its finish hands over the new nodes only if the quality function gives a shaped
 * element.
 */
#include "layers/builders/element_builder.hpp"
#include "layers/builders/top_choice.hpp"
#include "layers/candidate_checks.hpp"

namespace quor::brickwork {
namespace {

bool choose_wedge_tops(top_choice& choice, const base_face& base) {
  // If this fails, nothing can be reopened and its result stands. After a success on a commit
  // build, the second choice alone decides.
  const bool chosen = choice.choose_top_nodes();
  return base.is_commit() && choice.reopen_all_but_last() ? choice.choose_top_nodes() : chosen;
}

}  // namespace

std::optional<built_element> build_w6_on_tri(element_builder& builder, const base_face& base) {
  const layer_site& site = base.site();
  if (!candidate_checks(site.working_front, site.mesh.hard_input).sides_not_front_diagonals(base.nodes()))
    return std::nullopt;

  builder.fill_corner_pools(base);
  top_choice choice(builder, base, footing::corner);
  if (!choose_wedge_tops(choice, base)) return std::nullopt;
  return choice.finish(quality_w6_candidate_tri(site.kernel.points(), base.nodes(), choice.tops()), choice.tops());
}

std::optional<built_element> build_w6_on_quad(element_builder& builder, const base_face& base) {
  builder.fill_side_pools(base);
  top_choice choice(builder, base, footing::side);
  if (!choose_wedge_tops(choice, base)) return std::nullopt;

  // Seen as a hexahedron, the two apexes stand above one side of the base and the top face has come down on the other.
  const unsigned first = choice.first_fixed();
  // For base nodes a, b, c, d and first = 1, the apex of side 1 goes above b and that of side 3
  // above a, while c and d stay as their own tops.
  face tops = base.nodes();
  tops[first] = choice.tops()[first];
  tops[base.previous(first)] = choice.tops()[base.turn(first, 2)];
  return choice.finish(quality_w6_candidate_quad(base.site().kernel.points(), base.nodes(), tops, base.next(first)),
                       tops);
}

}  // namespace quor::brickwork
