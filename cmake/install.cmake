# The package that `find_package(brickwork CONFIG)` finds. It has no dependencies, so the exported targets are all of it.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/brickwork)

install(TARGETS brickwork EXPORT brickwork INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/quor TYPE INCLUDE)
install(EXPORT brickwork NAMESPACE quor:: FILE brickworkConfig.cmake DESTINATION ${package_folder})

write_basic_package_version_file(brickworkConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/brickworkConfigVersion.cmake DESTINATION ${package_folder})
