# The palette a level is shown in comes from the game's dice: the same
# --seed shows the same colours, different seeds can show others, and without
# --seed every start draws afresh.
#   cmake -DVEMO=<exe> -DWORK=<dir> -P RunSeeds.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../WorkFolder.cmake)
file(WRITE ${WORK}/look.vemo "wait 1.5\nscreenshot look.png\n")

# Runs JOY 5 in a fresh data folder and returns the screenshot's hash.
function(look name out_var)
  set(data ${WORK}/${name})
  execute_process(COMMAND ${VEMO} --headless --data-dir ${data} --pack joy --level 5 ${ARGN}
                          --script ${WORK}/look.vemo
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${data}/look.png)
    message(FATAL_ERROR "vemo ${ARGN}: exit ${rc}\n${out}\n${err}")
  endif()
  file(SHA256 ${data}/look.png hash)
  set(${out_var} ${hash} PARENT_SCOPE)
endfunction()

set(seeded "")
foreach(seed 1 2 3 4 5 6)
  look(seed${seed} hash --seed ${seed})
  list(APPEND seeded ${hash})
endforeach()
look(seed1again again --seed 1)
list(GET seeded 0 first)
if(NOT again STREQUAL first)
  message(FATAL_ERROR "--seed 1 showed JOY 5 differently in two runs")
endif()
list(REMOVE_DUPLICATES seeded)
list(LENGTH seeded looks)
if(looks LESS 2)
  message(FATAL_ERROR "seeds 1 to 6 all showed JOY 5 in the same colours")
endif()

# Without --seed each start seeds itself: five starts showing one palette
# out of ten would happen once in ten thousand runs.
set(unseeded "")
foreach(run 1 2 3 4 5)
  look(fresh${run} hash)
  list(APPEND unseeded ${hash})
endforeach()
list(REMOVE_DUPLICATES unseeded)
list(LENGTH unseeded looks)
if(looks LESS 2)
  message(FATAL_ERROR "five starts without --seed all showed JOY 5 in the same colours")
endif()

# A seed that is not a whole number is refused.
execute_process(COMMAND ${VEMO} --headless --seed -1 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "--seed")
  message(FATAL_ERROR "--seed -1: exit ${rc}, wanted 2 with a reason\n${err}")
endif()
finish_work()
