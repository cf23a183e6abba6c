// The text file of a data record. After a header and the summary come the sections, each a keyword on a line of its own
// and a matrix ("columns x rows[ entries ]", column after column) or a list ("count[ values ]").
#pragma once

#include <cstdint>
#include <iosfwd>

#include <quor/brickwork/mesher.hpp>

namespace quor::brickwork {

/// Writes the whole file.
void write_data(const mesher::data_type& data, unsigned precision, std::ostream& out);

/// Reads the sections of a file of `file_size` bytes into an empty record, with the results of `data_type::load`.
/// Throws `std::bad_alloc`.
int read_data(std::istream& in, std::uintmax_t file_size, mesher::data_type& data);

}  // namespace quor::brickwork
