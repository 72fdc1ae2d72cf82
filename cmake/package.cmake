# Packages: a .deb on Linux, a .zip for the Windows build. Both hold what `cmake --install`
# puts in place: headers, the module (with its import library and the MinGW runtime DLLs on
# Windows), the CMake package, the pkg-config file and the vesk tool.
set(CPACK_PACKAGE_NAME "vesk-basics")
set(CPACK_PACKAGE_VENDOR "vesk_basics developers")
set(CPACK_PACKAGE_CONTACT "vesk_basics developers <maintainers@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
if(WIN32)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_SYSTEM_NAME "windows-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libstdc++6 (>= 12), libc6 (>= 2.34)")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Basic building blocks for applications: synchronisation objects, named threads,\n"
      " UTF-8/16/32 conversion, the RC6 block cipher and text utilities, as one shared module,\n"
      " with its headers, CMake package, pkg-config file and the vesk tool.")
endif()
include(CPack)
