# Wine's exception dispatcher reads the thread-naming notice as a debugger does and reports what
# it read on its "threadname" channel; SetThreadDescription reports there too. This runs the
# thread name test's case that names another thread by its id under EMULATOR (Wine) with that
# channel on, and checks what Wine read from the record:
#  - the worker's own notice at its start (thread id 0xFFFFFFFF): "Thread renamed to "before"";
#  - the main thread's notices for the worker's id: the name, then none ("(null)"), each naming
#    exactly that thread, and each also given to the worker as its description.
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEDEBUG} "-all,+threadname")
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
                        --gtest_filter=ThreadName.SetThreadNameNamesAnotherThreadByItsId
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}):\n${out}")
endif()

set(line "([0-9a-f]+):warn:threadname:")
if(NOT out MATCHES "${line}dispatch_exception Thread renamed to \"before\"")
  message(FATAL_ERROR "Wine read no notice of the worker naming itself:\n${out}")
endif()
set(worker ${CMAKE_MATCH_1})
foreach(name "\"after\"" "\\(null\\)")
  if(NOT out MATCHES "${line}dispatch_exception Thread ID ${worker} renamed to ${name}")
    message(FATAL_ERROR "Wine read no notice naming thread ${worker} ${name}:\n${out}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL worker)
    message(FATAL_ERROR "the notice naming thread ${worker} ${name} came from that thread")
  endif()
endforeach()
foreach(name "L\"before\"" "L\"after\"" "L\"\"")
  if(NOT out MATCHES "NtSetInformationThread Thread (handle 0x[0-9a-f]+ )?renamed to ${name}")
    message(FATAL_ERROR "no thread description ${name} reached Wine:\n${out}")
  endif()
endforeach()
