# Installs the library into a temporary prefix and from its packages (the .deb packages on
# Linux, the .zip on Windows) and builds and runs consumers against each:
# cmake/consumer_test.cmake.
set(_vesk_consumer_args -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/consumer -DWORK=${PROJECT_BINARY_DIR}/consumer
    -DCXX=${CMAKE_CXX_COMPILER} "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" -DCC=${CMAKE_C_COMPILER}
    "-DC_FLAGS=${CMAKE_C_FLAGS}")
if(CMAKE_CROSSCOMPILING)
  list(APPEND _vesk_consumer_args -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
       -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
if(WIN32)
  list(APPEND _vesk_consumer_args -DWINDOWS=ON)
endif()
add_test(NAME install_consumer_test
         COMMAND ${CMAKE_COMMAND} ${_vesk_consumer_args} -P ${PROJECT_SOURCE_DIR}/cmake/consumer_test.cmake)
set_tests_properties(install_consumer_test PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "WINEDEBUG=-all")

if(WIN32)
  add_test(NAME package_consumer_test
           COMMAND ${CMAKE_COMMAND} ${_vesk_consumer_args}
                   -DWORK=${PROJECT_BINARY_DIR}/package-consumer
                   -DPACKAGE=ON -DCPACK=${CMAKE_CPACK_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/consumer_test.cmake)
  set_tests_properties(package_consumer_test PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "WINEDEBUG=-all")
else()
  find_program(VESK_DPKG_DEB dpkg-deb)
  if(VESK_DPKG_DEB)
    add_test(NAME package_consumer_test
             COMMAND ${CMAKE_COMMAND} ${_vesk_consumer_args}
                     -DWORK=${PROJECT_BINARY_DIR}/package-consumer
                     -DPACKAGE=ON -DCPACK=${CMAKE_CPACK_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/consumer_test.cmake)
    set_tests_properties(package_consumer_test PROPERTIES RUN_SERIAL TRUE)
  endif()
endif()
