// The frame of a run: what is refused, and what becomes of an exception.
#include <cfloat>
#include <new>
#include <optional>

#include <quor/brickwork/mesher.hpp>

#include "core/diagnostics.hpp"
#include "core/stopwatch.hpp"
#include "hexdom/delaunay_h8.hpp"
#include "interface/settings.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned last_mode = 2;

// Mode 1 takes `connectM` as input, so it stays, with its colours. In the other modes both go
// together, before the data is checked, so left-over elements cannot cause a refusal.
void clear_results(unsigned mode, mesher::data_type& data) {
  if (mode != 1) {
    data.connectM.clear();
    data.colors.clear();
  }
  data.clear_data_out();
}

// The first test that fails decides the error, so a complaint about the mode's own input comes
// before the general one about the data.
std::optional<error> reason_to_refuse(const mesher::settings_type& settings, const mesher::data_type& data) {
  if (!settings.valid() || settings.mode > last_mode) return errors::bad_settings;
  if (settings.mode == 1 && data.connectM.empty()) return errors::no_given_mesh;
  if (settings.mode == 2 && !data.connectB.empty() && data.connectB.rows() != 3) return errors::boundary_not_triangles;
  if (!data.valid() || (data.pos.cols() > 0 && data.pos.rows() != 3)) return errors::bad_data;
  return std::nullopt;
}

/// A matrix without rows is empty and so passes every check, but the meshers go by the number of columns.
void drop_columns_without_rows(mesher::data_type& data) {
  for (dense2D<unsigned>* matrix : {&data.connectB, &data.connectE, &data.background_mesh})
    if (matrix->rows() == 0) matrix->clear();
}

void record_time(mesher::data_type& data, double seconds) {
  data.total_time = seconds;
  // Without elements `speed` is left alone. A time of 0 gives `DBL_MAX`, which the summary shows
  // as INF.
  if (data.elements_count != 0) data.speed = seconds > 0 ? data.elements_count / seconds : DBL_MAX;
}

}  // namespace

const char* version() noexcept { return "4.8.0.0"; }

// The outputs are cleared first, so a refused run does not show those of an earlier one. A refusal
// returns without recording a time, whereas an exception becomes an error code and the time is
// still recorded.
void mesher::run(data_type& data) const noexcept {
  const stopwatch watch;
  try {
    clear_results(settings.mode, data);
    if (const auto refusal = reason_to_refuse(settings, data)) {
      raise_error(data, *refusal);
      return;
    }
    drop_columns_without_rows(data);
    run_h8(effective_settings(settings, data), data);
  } catch (const std::bad_alloc&) {
    raise_error(data, errors::allocation_failed);
  } catch (...) {
    raise_error(data, errors::unexpected_exception);
  }
  record_time(data, watch.seconds());
}

}  // namespace quor::brickwork
