# Installation: headers, the module (with its import library on Windows), a CMake package
# (find_package(vesk_basics) -> vesk::basics) and a pkg-config file.
include(CMakePackageConfigHelpers)

# Components, one Debian package each (cmake/package.cmake): runtime (the module), dev (what
# building against it needs) and tool (the vesk tool and its manual page).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vesk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT dev FILES_MATCHING PATTERN "*.h")
install(TARGETS vesk_basics EXPORT vesk_basics-targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
if(WIN32 AND VESK_RUNTIME_DLLS)
  install(FILES ${VESK_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
# -lvesk_basics: the module keeps its own name as its SONAME (or DLL name), and the linker finds
# it through a development link on Linux and a second copy of the import library on Windows.
if(WIN32)
  install(FILES $<TARGET_LINKER_FILE:vesk_basics> DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RENAME libvesk_basics.dll.a COMPONENT dev)
else()
  file(MAKE_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  file(CREATE_LINK ${VESK_MODULE_NAME}.so ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libvesk_basics.so
       SYMBOLIC)
  install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libvesk_basics.so DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT dev)
endif()

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk_basics)
install(EXPORT vesk_basics-targets NAMESPACE vesk:: DESTINATION ${VESK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vesk_basics-config.cmake.in
  ${PROJECT_BINARY_DIR}/vesk_basics-config.cmake INSTALL_DESTINATION ${VESK_CMAKE_DIR})
# Any 1.x request up to this version, and ranges that hold it (find_package(vesk_basics 1.0...2.0)).
configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk_basics-config-version.cmake.in
               ${PROJECT_BINARY_DIR}/vesk_basics-config-version.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk_basics-config.cmake
              ${PROJECT_BINARY_DIR}/vesk_basics-config-version.cmake
        DESTINATION ${VESK_CMAKE_DIR} COMPONENT dev)

# pkg-config: the library's flags only. The public headers compile as C++11 and later (the
# engine's header also as C), so the caller picks the language and its standard.
set(VESK_PC_LIBS "-L\${libdir} -lvesk_basics")
# The prefix is found relative to the .pc file, so an installed tree can be moved.
file(RELATIVE_PATH VESK_PC_PREFIX_FROM_PCDIR /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk_basics.pc.in ${PROJECT_BINARY_DIR}/vesk_basics.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk_basics.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)
