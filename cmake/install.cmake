# Installation: headers, the module (with its import library on Windows), a CMake package
# (find_package(vesk_basics) -> vesk::basics) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vesk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(TARGETS vesk_basics EXPORT vesk_basics-targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(WIN32 AND VESK_RUNTIME_DLLS)
  install(FILES ${VESK_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk_basics)
install(EXPORT vesk_basics-targets NAMESPACE vesk:: DESTINATION ${VESK_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vesk_basics-config.cmake.in
  ${PROJECT_BINARY_DIR}/vesk_basics-config.cmake INSTALL_DESTINATION ${VESK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vesk_basics-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesk_basics-config.cmake
              ${PROJECT_BINARY_DIR}/vesk_basics-config-version.cmake
        DESTINATION ${VESK_CMAKE_DIR})

# pkg-config: the module's file name has no "lib" prefix, so it is linked by its full name.
if(WIN32)
  set(VESK_PC_LIBS "-L\${libdir} -l:${VESK_MODULE_NAME}.dll.a")
else()
  set(VESK_PC_LIBS "-L\${libdir} -l:${VESK_MODULE_NAME}.so")
endif()
# The prefix is found relative to the .pc file, so an installed tree can be moved.
file(RELATIVE_PATH VESK_PC_PREFIX_FROM_PCDIR /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk_basics.pc.in ${PROJECT_BINARY_DIR}/vesk_basics.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk_basics.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
