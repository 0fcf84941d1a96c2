# Runs one scenario script with the game binary and checks how the run ended.
#   cmake -DCITYDRIVE=bin -DSCRIPT=file.scn -DSOURCE_DIR=repo -DDATA_DIR=dir -P run_scenario.cmake
# The script's leading comment lines may say:
#   # content: fixture        tests/scenarios/fixture (otherwise a folder of the repository;
#                             default content, the game's own)
#   # net: online|offline     the network the game sees (default offline, so runs repeat)
#   # exit: N                 the exit status the run must end with (default 0)
#   # output: TEXT            a text that must appear in what the run prints (any number)
#   # then: FILE              a script run next on the same data folder, as a restart of the
#                             game (relative to this script's folder; any number, in order; each
#                             must end with exit status 0)
file(STRINGS "${SCRIPT}" lines)
set(content "${SOURCE_DIR}/content")
set(net offline)
set(expected_exit 0)
set(outputs)
set(restarts)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^#")
    break()
  endif()
  if(line MATCHES "^# content: *(.+)$")
    if(CMAKE_MATCH_1 STREQUAL "fixture")
      set(content "${CMAKE_CURRENT_LIST_DIR}/fixture")
    else()
      set(content "${SOURCE_DIR}/${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^# net: *(online|offline)$")
    set(net ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# exit: *([0-9]+)$")
    set(expected_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# output: *(.+)$")
    list(APPEND outputs "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# then: *(.+)$")
    get_filename_component(folder "${SCRIPT}" DIRECTORY)
    list(APPEND restarts "${folder}/${CMAKE_MATCH_1}")
  endif()
endforeach()

# A fresh data folder each run: nothing stored by an earlier run leaks in.
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
execute_process(
  COMMAND "${CITYDRIVE}" --headless --content "${content}" --data-dir "${DATA_DIR}" --net ${net} --script "${SCRIPT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status STREQUAL expected_exit)
  message(FATAL_ERROR "scenario ended with exit status ${status}, expected ${expected_exit}")
endif()
foreach(text IN LISTS outputs)
  string(FIND "${out}${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "scenario output lacks: ${text}")
  endif()
endforeach()

# Restarts: the same data folder, what the first run stored still there.
foreach(next IN LISTS restarts)
  execute_process(
    COMMAND "${CITYDRIVE}" --headless --content "${content}" --data-dir "${DATA_DIR}" --net ${net} --script "${next}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "the restart ${next} ended with exit status ${status}, expected 0")
  endif()
endforeach()
