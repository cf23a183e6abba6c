# The options of every target of this project. Floating-point contraction is off so that the same input gives the same
# mesh with every compiler and build type.
function(brickwork_compile_options target)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF
                                             COMPILE_WARNING_AS_ERROR "${BRICKWORK_WARNINGS_AS_ERRORS}")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-math-errno -Wall -Wextra -Wpedantic -Wshadow
                                             -Wno-missing-braces -Wno-missing-field-initializers)
  endif()
endfunction()
