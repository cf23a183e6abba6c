// Loads a saved record, meshes its surface and saves the result.
#include <cstdio>
#include <cstdlib>

#include <quor/brickwork/mesher.hpp>

using quor::brickwork::mesher;

namespace {

// Returns the exit status, so that main can report and leave in one statement.
int fail(const char* what, const char* detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail);
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("Usage", "mesh_file INPUT OUTPUT");

  mesher::data_type data;
  // Success may be any value from 0 up, so only negative ones count as failure.
  if (data.load(argv[1]) < 0) return fail("Cannot read", argv[1]);

  mesher().run(data);
  if (data.error_raised()) return fail(data.error_name, data.error_msg);
  // A warning does not end the program: the mesh is still saved.
  if (data.warning_raised()) std::printf("Warning: %s\n", data.error_name);

  if (!data.save(argv[2])) return fail("Cannot write", argv[2]);
  std::printf("%s: %u elements, %u of them hexahedra; the lowest quality is %.3f.\n", argv[2], data.elements_count,
              data.hexes_count, data.Qmin);
  return EXIT_SUCCESS;
}
