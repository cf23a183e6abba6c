# GoogleTest and GoogleMock: the system's where both are installed, else fetched.
find_path(GMOCK_INCLUDE_DIR gmock/gmock.h)
if(GMOCK_INCLUDE_DIR)
  find_package(GTest CONFIG QUIET)
endif()

if(NOT GTest_FOUND)
  include(FetchContent)
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the library")
  FetchContent_Declare(googletest
    GIT_REPOSITORY https://github.com/google/googletest.git
    GIT_TAG v1.14.0
    GIT_SHALLOW ON
    SYSTEM)
  FetchContent_MakeAvailable(googletest)
endif()

include(GoogleTest)
