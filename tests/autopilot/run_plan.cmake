# Plays one autopilot plan headless from launch and checks how the run ended.
#   cmake -DCITYDRIVE=bin -DPLAN=file.plan -DSOURCE_DIR=repo -DDATA_DIR=dir -P run_plan.cmake
# The plan's leading comment lines may say:
#   # net: online|offline     the network the game sees (default offline)
#   # twice                   play it again on a fresh data folder: both runs must give the same
#                             pose digest, frame by frame
file(STRINGS "${PLAN}" lines)
set(net offline)
set(twice FALSE)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^#")
    break()
  endif()
  if(line MATCHES "^# net: *(online|offline)$")
    set(net ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# twice$")
    set(twice TRUE)
  endif()
endforeach()

function(play run digest_var)
  file(REMOVE_RECURSE "${DATA_DIR}/${run}")
  file(MAKE_DIRECTORY "${DATA_DIR}/${run}")
  execute_process(
    COMMAND "${CITYDRIVE}" --autopilot "${PLAN}" --quiet --content "${SOURCE_DIR}/content" --data-dir "${DATA_DIR}/${run}"
            --net ${net}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "the plan ended with exit status ${status}")
  endif()
  if(NOT out MATCHES "pose digest ([0-9a-f]+)")
    message(FATAL_ERROR "the run printed no pose digest")
  endif()
  set(${digest_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

play(first first_digest)
if(twice)
  play(second second_digest)
  if(NOT first_digest STREQUAL second_digest)
    message(FATAL_ERROR "the same plan gave two runs: pose digest ${first_digest}, then ${second_digest}")
  endif()
endif()
