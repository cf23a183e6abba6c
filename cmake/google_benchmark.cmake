# Google Benchmark: the system's where it is installed, else fetched.
find_package(benchmark 1.7 CONFIG QUIET)

if(NOT benchmark_FOUND)
  include(FetchContent)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "Build the tests of Google Benchmark")
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "Install Google Benchmark with the library")
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "Treat warnings in Google Benchmark as errors")
  FetchContent_Declare(benchmark
    GIT_REPOSITORY https://github.com/google/benchmark.git
    GIT_TAG v1.8.3
    GIT_SHALLOW ON
    SYSTEM)
  FetchContent_MakeAvailable(benchmark)
endif()
