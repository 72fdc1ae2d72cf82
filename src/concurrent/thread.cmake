target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thread.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/thread_name.cpp)
