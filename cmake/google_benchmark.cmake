# Google Benchmark: the system's where it is installed, else fetched.
find_package(benchmark 1.7 CONFIG QUIET)

if(NOT benchmark_FOUND)
  include(${CMAKE_CURRENT_LIST_DIR}/fetch_dependency.cmake)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "Build the tests of Google Benchmark")
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "Install Google Benchmark with the library")
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "Treat warnings in Google Benchmark as errors")
  brickwork_fetch_dependency(benchmark https://github.com/google/benchmark.git v1.8.3)
endif()
