# Packages (cd build/<preset> && cpack).
#
# Linux: three .deb packages, split as Debian ships a library:
#   vesk-basics-<toolset>-mt-1-3  the module alone (the name follows its SONAME), Section libs
#   libvesk-basics-dev            headers, the development link, the CMake package and the
#                                 pkg-config file, Section libdevel, needs the exact module
#   vesk                          the vesk tool and its manual page, Section utils
# Each carries a copyright file and a changelog (cmake/debian/).
#
# Windows: one .zip with everything `cmake --install` puts in place, the manual page as text.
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
  include(CPack)
  return()
endif()

# Each package's description carries its own summary line; CPack adds the common summary only
# when that is not its default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
string(TOLOWER "${VESK_MODULE_NAME}" _vesk_runtime_package)
string(REPLACE "_" "-" _vesk_runtime_package "${_vesk_runtime_package}")
set(VESK_DEB_PACKAGES runtime "${_vesk_runtime_package}" dev libvesk-basics-dev tool vesk)

# Each package's /usr/share/doc/<package>: the copyright file and the changelog, compressed
# without a time stamp.
execute_process(COMMAND gzip -9n INPUT_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set(_list ${VESK_DEB_PACKAGES})
while(_list)
  list(POP_FRONT _list _component _package)
  string(TOUPPER "${_component}" _c)
  set(CPACK_DEBIAN_${_c}_PACKAGE_NAME "${_package}")
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
endwhile()

set(CPACK_GENERATOR "DEB")
# CPack names the build machine's architecture; a cross build's packages carry the target's.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE _vesk_triplet
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-architecture -t ${_vesk_triplet} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tool)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE "vesk-basics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

# The module: its run-time dependencies from dpkg-shlibdeps, a shlibs file for the packages
# built against it (the string at the start is its SONAME split as dpkg reads it), and the ldconfig trigger (cmake/debian_fixup.cmake drops the maintainer
# scripts that call ldconfig directly).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# dpkg reads the SONAME vesk_basics-<toolset>-mt-1_3.so as library "vesk_basics-<toolset>-mt",
# version "1_3" (CPack only writes shlibs for lib*.so.N names).
string(REGEX REPLACE "-([0-9][^-]*)$" " \\1" _vesk_shlibs_key "${VESK_MODULE_NAME}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
     "${_vesk_shlibs_key} ${_vesk_runtime_package} (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
    ${PROJECT_BINARY_DIR}/debian/triggers)
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "basic building blocks for C++ applications (shared module)\n"
  "vesk_basics is a small C++ library of basic building blocks: synchronisation\n"
  "objects, named threads, a classic lock/guard/condition/semaphore/thread\n"
  "family, UTF-8/16/32 conversion with C linkage, whole-string encoding\n"
  "conversions, the RC6 block cipher and text utilities.\n"
  "\n"
  "This package holds the shared module that programs built with vesk_basics\n"
  "load.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel")
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
  "basic building blocks for C++ applications (development files)\n"
  "vesk_basics is a small C++ library of basic building blocks: synchronisation\n"
  "objects, named threads, UTF-8/16/32 conversion, the RC6 block cipher and text\n"
  "utilities.\n"
  "\n"
  "This package holds the headers, the link for -lvesk_basics, the CMake package\n"
  "(find_package(vesk_basics) gives the target vesk::basics) and the pkg-config\n"
  "file vesk_basics. The headers compile as C++11 and later; the conversion\n"
  "engine's header also as C.")

set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION "utils")
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in each package's staging folder; the module is staged beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime/usr/${CMAKE_INSTALL_LIBDIR})
string(CONCAT CPACK_COMPONENT_TOOL_DESCRIPTION
  "check and convert UTF-8, UTF-16, UTF-32 and locale text\n"
  "vesk checks that files are well-formed UTF-8, reporting the first fault with\n"
  "its line, column and byte offset, and converts text between UTF-8,\n"
  "UTF-16LE/BE, UTF-32LE/BE and the locale's multibyte encoding, strictly or\n"
  "replacing each ill-formed part with U+FFFD. It runs the converters of the\n"
  "vesk_basics library.")

set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_fixup.cmake)
include(CPack)
