vesk_add_test(convert_model_test INTERNAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_model_test.cpp)
