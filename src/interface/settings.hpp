#pragma once

#include <quor/brickwork/mesher.hpp>

namespace quor::brickwork {

/// The settings that a run on `data` goes by: valid `given` ones, less whatever the mode, the other settings or the
/// data rule out.
mesher::settings_type effective_settings(const mesher::settings_type& given, const mesher::data_type& data);

}  // namespace quor::brickwork
