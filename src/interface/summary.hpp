#pragma once

#include <iosfwd>

#include <quor/brickwork/mesher.hpp>

namespace quor::brickwork {

/// The lines of `print_info` without the histograms, with the numbers in the stream's own format.
void write_info_block(const mesher::data_type& data, std::ostream& out);

}  // namespace quor::brickwork
