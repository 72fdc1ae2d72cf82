vesk_add_test(text_test EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp)
# Runs the exported overloads against the C runtime procedure; the POSIX runtime shims come from
# the platform layer, which keeps no state of its own for them.
vesk_add_test(parse_string_diff_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/parse_string_diff_test.cpp
              LIBS vesk_platform)
# FormatString carries the compiler's format checking: a compile-time probe with the leg's compiler.
add_test(NAME format_attribute_check
         COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${PROJECT_SOURCE_DIR}/include
                 -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/probes/format_attribute_probe.cpp
                 -P ${CMAKE_CURRENT_LIST_DIR}/probes/format_attribute_check.cmake)
vesk_add_test(format_string_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_string_test.cpp)
vesk_add_test(format_conformance_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_conformance_test.cpp)
# The engine against glibc's snprintf: Linux only, where glibc is the oracle.
if(NOT WIN32)
  vesk_add_test(format_differential_linux_test INTERNAL
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_differential_linux_test.cpp)
endif()
# Trim's copy kernels, each forced, against a plain model.
vesk_add_test(copy_to_nul_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_test.cpp INTERNAL)
