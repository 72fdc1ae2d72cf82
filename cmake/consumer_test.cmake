# Installs the build into a temporary prefix (or, with PACKAGE set, builds the .deb packages,
# checks them with lintian and unpacks them into a temporary root; on Windows builds the .zip
# and unpacks it) and uses it as a downstream developer does:
#  - the installed vesk tool runs without LD_LIBRARY_PATH;
#  - a CMake project finds the package (find_package(vesk_basics 1.3)) and runs its program;
#  - the package's version file accepts every 1.x request up to this version and refuses later
#    ones;
#  - C, C++11 and C++20 programs build with the pkg-config flags, and a C++ program links with
#    plain -I/-L/-lvesk_basics; each runs.
# A cross build (TOOLCHAIN set) builds its consumers with that toolchain and runs every program
# under EMULATOR; on Windows (WINDOWS set) with the installed DLLs beside them.
cmake_minimum_required(VERSION 3.25)

function(run what)  # run(<what> COMMAND...): runs a command, fails with <what> unless it succeeds
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Programs built here run with a clean search path: the installed tree must be enough.
unset(ENV{LD_LIBRARY_PATH})
file(REMOVE_RECURSE ${WORK})
if(PACKAGE AND WINDOWS)
  # One .zip whose one top folder, named as the archive, is the prefix.
  run("cpack" ${CPACK} -G ZIP -B ${WORK}/zip WORKING_DIRECTORY ${BUILD_DIR})
  file(GLOB zips ${WORK}/zip/*.zip)
  list(LENGTH zips count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} archives instead of 1: ${zips}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK}/root)
  file(GLOB top RELATIVE ${WORK}/root ${WORK}/root/*)
  string(REGEX REPLACE "\\.zip$" "" zip_name "${zips}")
  get_filename_component(zip_name "${zip_name}" NAME)
  if(NOT top STREQUAL zip_name)
    message(FATAL_ERROR "the archive ${zip_name}.zip holds ${top} at its top")
  endif()
  set(prefix ${WORK}/root/${top})
elseif(PACKAGE)
  run("cpack" ${CPACK} -G DEB -B ${WORK}/deb WORKING_DIRECTORY ${BUILD_DIR})
  file(GLOB debs ${WORK}/deb/*.deb)
  list(LENGTH debs count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "cpack made ${count} packages instead of 3: ${debs}")
  endif()
  # lintian accepts them: no error and no warning but the ones kept on purpose.
  #  pkg-config-unavailable-for-cross-compilation: the packages use the libdir of
  #    `cmake --install` (lib/), not the multiarch folder.
  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    message(FATAL_ERROR "lintian (Debian lintian) checks the packages")
  endif()
  run("lintian" ${LINTIAN} --fail-on error,warning
      --suppress-tags pkg-config-unavailable-for-cross-compilation ${debs})
  message("${run_output}")
  foreach(deb IN LISTS debs)
    run("unpacking ${deb}" dpkg-deb -x ${deb} ${WORK}/root)
  endforeach()
  set(prefix ${WORK}/root/usr)
else()
  set(prefix ${WORK}/prefix)
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()

file(GLOB_RECURSE config ${prefix}/*/vesk_basics-config.cmake)
get_filename_component(config_dir "${config}" DIRECTORY)
file(GLOB_RECURSE pc ${prefix}/*/vesk_basics.pc)
get_filename_component(pc_dir "${pc}" DIRECTORY)
if(NOT config OR NOT pc)
  message(FATAL_ERROR "no CMake package or no pkg-config file under ${prefix}")
endif()
get_filename_component(libdir "${pc_dir}" DIRECTORY)

set(exe "")
set(launch "")
if(WINDOWS)
  set(exe .exe)
endif()
if(TOOLCHAIN)
  set(launch ${EMULATOR})
endif()

# The installed tool, started from its own folder of the prefix, and its manual page.
if(WINDOWS)
  set(man_page ${prefix}/share/doc/vesk_basics/vesk.txt)
else()
  set(man_page ${prefix}/share/man/man1/vesk.1.gz)
endif()
if(NOT EXISTS ${man_page})
  message(FATAL_ERROR "no manual page ${man_page}")
endif()
run("the installed vesk tool" ${launch} ${prefix}/bin/vesk${exe} info)
if(NOT run_output MATCHES "version: +1\\.3")
  message(FATAL_ERROR "vesk info printed:\n${run_output}")
endif()

# A CMake project.
set(args -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
if(TOOLCHAIN)
  # The cross toolchain searches only its own root, so the package is named directly.
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dvesk_basics_DIR=${config_dir})
endif()
run("configuring the CMake consumer" ${CMAKE_COMMAND} ${args})
run("building the CMake consumer" ${CMAKE_COMMAND} --build ${WORK}/build)
if(WINDOWS)
  # Windows finds the module and the runtime DLLs beside the program.
  file(GLOB dlls ${prefix}/bin/*.dll)
  file(COPY ${dlls} DESTINATION ${WORK}/build)
  file(COPY ${dlls} DESTINATION ${WORK}/flags)
endif()
run("the CMake consumer" ${launch} ${WORK}/build/consumer${exe})

# Version requests: which find_package calls the installed version file accepts.
file(WRITE ${WORK}/version/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.25)\nproject(version_request NONE)\n"
     "find_package(vesk_basics \${REQUEST} REQUIRED)\n")
set(accepted 1 1.0 1.2 1.3 1.0...2.0 1.3...1.3)
set(refused 1.4 2 2.0 1.4...2.0 0.9...1.2)
foreach(verdict accepted refused)
  foreach(request IN LISTS ${verdict})
    file(REMOVE_RECURSE ${WORK}/version/build)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/version -B ${WORK}/version/build
                            -DREQUEST=${request} -Dvesk_basics_DIR=${config_dir}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(verdict STREQUAL "accepted" AND NOT rc EQUAL 0)
      message(FATAL_ERROR "find_package(vesk_basics ${request}) is refused")
    elseif(verdict STREQUAL "refused" AND rc EQUAL 0)
      message(FATAL_ERROR "find_package(vesk_basics ${request}) is accepted")
    endif()
  endforeach()
endforeach()

# pkg-config and plain compiler lines. The .pc file is read as it is installed.
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")
run("pkg-config" pkg-config --cflags --libs vesk_basics)
string(STRIP "${run_output}" pc_flags)
if(pc_flags MATCHES "-std=")
  message(FATAL_ERROR "the pkg-config flags choose a language standard: ${pc_flags}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
set(strict -Wall -Wextra -Werror -pedantic)
file(MAKE_DIRECTORY ${WORK}/flags)
set(consumers  # name, compiler, source, flags
    "c|${CC}|main.c|-std=c99"
    "cxx11|${CXX}|main.cpp|-std=c++11"
    "cxx20|${CXX}|main.cpp|-std=c++20")
foreach(consumer IN LISTS consumers)
  string(REPLACE "|" ";" consumer "${consumer}")
  list(GET consumer 0 name)
  list(GET consumer 1 compiler)
  list(GET consumer 2 source)
  list(GET consumer 3 standard)
  if(source STREQUAL "main.c")
    set(lang_flags ${c_flags})
    if(C_FLAGS MATCHES "-fsanitize=")
      # The sanitizers' C++ parts (UBSan's vptr checks in the module) come with the C++ runtime.
      list(APPEND lang_flags -fsanitize-link-c++-runtime -lstdc++)
    endif()
  else()
    set(lang_flags ${cxx_flags})
  endif()
  run("building the ${name} consumer with the pkg-config flags"
      ${compiler} ${standard} ${strict} ${lang_flags} ${SOURCE}/${source} ${pc_flags}
      -o ${WORK}/flags/${name}${exe})
  list(APPEND programs ${name})
endforeach()
run("building a consumer with -lvesk_basics"
    ${CXX} ${strict} ${cxx_flags} ${SOURCE}/main.cpp -I${prefix}/include -L${libdir} -lvesk_basics
    -o ${WORK}/flags/plain${exe})
list(APPEND programs plain)
# Programs linked by hand find the module as the user's own would: through the loader's path.
set(ENV{LD_LIBRARY_PATH} "${libdir}")
foreach(name IN LISTS programs)
  run("the ${name} consumer" ${launch} ${WORK}/flags/${name}${exe})
endforeach()
