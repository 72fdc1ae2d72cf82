# API documentation from the public headers: cmake --build --preset default --target docs
find_package(Doxygen QUIET OPTIONAL_COMPONENTS dot)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(DOXYGEN_FOUND AND Python3_FOUND AND NOT Doxygen_dot_FOUND)
  # The pages keep their include and class diagrams, which Graphviz draws.
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: the dot program of Graphviz is missing (Debian graphviz)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
elseif(DOXYGEN_FOUND AND Python3_FOUND)
  set(VESK_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
  set(VESK_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Doxygen: ${VESK_DOCS_DIR}/html/index.html"
    VERBATIM)
endif()
