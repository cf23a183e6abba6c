# GoogleTest and GoogleMock: the system's where both are installed, else fetched.
find_path(GMOCK_INCLUDE_DIR gmock/gmock.h)
if(GMOCK_INCLUDE_DIR)
  find_package(GTest CONFIG QUIET)
endif()

if(NOT GTest_FOUND)
  include(${CMAKE_CURRENT_LIST_DIR}/fetch_dependency.cmake)
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the library")
  brickwork_fetch_dependency(googletest https://github.com/google/googletest.git v1.14.0)
endif()

include(GoogleTest)
