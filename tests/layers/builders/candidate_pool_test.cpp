/*
 * Checks that reweighing a pool with several factors at once leaves the same candidates, in the
 * same order and with the same weights to the last bit, as one pass for each factor.
 */
#include "layers/builders/candidate_pool.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quor::brickwork {
namespace {

std::vector<candidate_point> contents(const candidate_pool& pool) { return {pool.begin(), pool.end()}; }

TEST(CandidatePool, ReweighingByFactorsInTurnIsReweighingByEachOfThem) {
  struct candidate_factors {
    double weight, first, second;
  };
  // 0.1 * 0.1 * 0.3 rounds differently when the factors are multiplied first.
  const std::vector<candidate_factors> cases{{0.1, 0.1, 0.3}, {0.5, 0, 2}, {1, 2, 0}, {0.7, 0.45, 1.1}};
  candidate_pool in_turn, one_by_one;
  for (node_id node = 0; node < cases.size(); ++node)
    for (candidate_pool* pool : {&in_turn, &one_by_one}) pool->push_candidate_point({cases[node].weight, {}, node});

  // One call gives both factors of a candidate, to be applied from left to right.
  in_turn.reweigh_in_turn([&](const candidate_point& x) {
    return std::array{cases[x.node].first, cases[x.node].second};
  });
  one_by_one.reweigh([&](const candidate_point& x) { return cases[x.node].first; });
  one_by_one.reweigh([&](const candidate_point& x) { return cases[x.node].second; });

  // Of four candidates two are left: a zero factor drops a candidate whether it comes first, as in
  // 0 and 2, or last, as in 2 and 0.
  ASSERT_EQ(in_turn.size(), 2u);
  ASSERT_EQ(one_by_one.size(), 2u);
  for (unsigned k = 0; k < 2; ++k) {
    EXPECT_EQ(contents(in_turn)[k].node, contents(one_by_one)[k].node);
    EXPECT_EQ(contents(in_turn)[k].weight, contents(one_by_one)[k].weight);
  }
  EXPECT_EQ(contents(in_turn)[0].weight, 0.1 * 0.1 * 0.3);
}

}  // namespace
}  // namespace quor::brickwork
