/*
 * Treats the bytes as a record file: writes them to disk, loads and checks them, saves the record
 * over the same file and loads that into a second record. A refused input still passes; an
 * unexpected result code, a failed save or a changed input array does not. Calls in one process
 * share the scratch path, so they must not overlap.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <quor/brickwork/mesher.hpp>

#include "fuzz/targets.hpp"

namespace quor::brickwork {
namespace {

using testing::AssertionFailure;
using testing::AssertionSuccess;

/// Made once for the whole process: a new name for each input, of more or fewer digits, changed what the fuzzer saw.
const std::string& scratch_path() {
  static const std::string path = testing::TempDir() + "brickwork_fuzz_" + std::to_string(std::random_device()());
  return path;
}

struct scratch_file {
  const std::string& path = scratch_path();

  ~scratch_file() {
    // With an error code, a failed removal does not throw, which would end the process from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

template <class T>
bool same(const dense1D<T>& a, const dense1D<T>& b) {
  return std::ranges::equal(a, b);
}

template <class T>
bool same(const dense2D<T>& a, const dense2D<T>& b) {
  // Two empty arrays count as the same even if their row counts differ.
  return same(a.as_vector(), b.as_vector()) && (a.empty() || a.rows() == b.rows());
}

bool same_inputs(const run_data& a, const run_data& b) {
  return same(a.pos, b.pos) && same(a.connectB, b.connectB) && same(a.connectE, b.connectE) &&
         same(a.isolated_nodes, b.isolated_nodes) && same(a.background_mesh, b.background_mesh) &&
         same(a.metrics, b.metrics) && same(a.connectM, b.connectM) && same(a.colors, b.colors);
}

}  // namespace

testing::AssertionResult fuzz_load(byte_span bytes) {
  const scratch_file file;
  // The flush brings a failed write to light here, and the temporary stream closes the file before
  // it is loaded.
  if (!(std::ofstream(file.path, std::ios::binary) << std::string(bytes.begin(), bytes.end()) << std::flush))
    return AssertionFailure() << "cannot write " << file.path;

  mesher::data_type data, again;
  // After a result of -1 or -2 the steps below still run, on whatever the load left in the record.
  if (const int result = data.load(file.path.c_str()); result < -2)
    return AssertionFailure() << "load gives " << result;
  if (const int fault = data.check(); fault > 0 || fault < -9) return AssertionFailure() << "check gives " << fault;

  if (!data.save(file.path.c_str())) return AssertionFailure() << "the record cannot be saved";
  if (again.load(file.path.c_str()) < 0) return AssertionFailure() << "the saved record does not load";
  if (!same_inputs(data, again)) return AssertionFailure() << "saving and loading changes the record";
  return AssertionSuccess();
}

}  // namespace quor::brickwork
