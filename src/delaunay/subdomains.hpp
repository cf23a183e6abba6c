// The hard faces cut the enclosing cube into regions, of which some are subdomains and the others outside or holes.
#pragma once

#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

struct subdomains {
  id_type count = 0;
  /// 1 when all outermost faces turn counter-clockwise seen from inside the domain, -1 when all turn clockwise, else 0.
  int orientation = 0;
};

/// Tags every live tetrahedron with its subdomain, numbered from the outside in, or as outside. A region that touches
/// the outside is a subdomain; for the others see `mesher::settings_type::subdomain_rule`.
subdomains find_subdomains(delaunay_mgr& mesh, unsigned rule);

}  // namespace quor::brickwork
