# The dispatch layer: level names, the resolution rule, the features against the operating
# system's own report, and the override, run once per level so each forced level is checked.
vesk_add_test(cpu_test INTERNAL EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_test.cpp)
