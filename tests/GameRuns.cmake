# Helpers of the scripts that play the game itself (`vemo --headless`) and
# read its save store with vemoctl. The including script gives VEMO, VEMOCTL
# and WORK; including this makes WORK a fresh folder of this run's own
# (WorkFolder.cmake), which the script ends with finish_work().
include(${CMAKE_CURRENT_LIST_DIR}/WorkFolder.cmake)

function(set_key data key value)
  execute_process(COMMAND ${VEMOCTL} prefs set ${key} ${value} --int --data-dir ${data}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vemoctl prefs set ${key}: exit ${rc}\n${err}")
  endif()
endfunction()

function(expect_key data key wanted)
  execute_process(COMMAND ${VEMOCTL} prefs get ${key} --int --data-dir ${data}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${wanted}")
    message(FATAL_ERROR "${data}: ${key} is \"${out}\" (exit ${rc}), wanted ${wanted}\n${err}")
  endif()
endfunction()

# A fresh data folder `data` holding KEY=VALUE for every further argument.
function(make_player data)
  file(MAKE_DIRECTORY ${data})
  foreach(pref ${ARGN})
    string(REPLACE "=" ";" kv ${pref})
    list(GET kv 0 key)
    list(GET kv 1 value)
    set_key(${data} ${key} ${value})
  endforeach()
endfunction()

# Runs `vemo` with the further arguments for the run `name`; a non-zero exit
# fails the test. Leaves the game's error output in `vemo_err`.
function(run_vemo name)
  execute_process(COMMAND ${VEMO} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: vemo exited ${rc}\n${out}\n${err}")
  endif()
  set(vemo_err "${err}" PARENT_SCOPE)
endfunction()

# Fails the run `name` unless every further file is in the folder `data`.
function(expect_files name data err)
  foreach(f ${ARGN})
    if(NOT EXISTS ${data}/${f})
      message(FATAL_ERROR "${name}: no ${f} in the data folder\n${err}")
    endif()
  endforeach()
endfunction()

# The day of the year as the game counts it for the daily bonus.
string(TIMESTAMP today "%j")
math(EXPR today "${today}")

# Plays the level of `run` ("pack;level;clearedKey;currentKey") with the
# script <scripts>/<pack><level>.vemo as a player past the first launch (skin
# 1) who has had today's bonus and answered the social offers, so no dialog
# covers the board; the data folder must then hold the further files, with
# the level cleared and the next one current. `<name>` in a file stands for
# the run's name.
function(clear_level run scripts done)
  list(GET run 0 pack)
  list(GET run 1 level)
  list(GET run 2 clearedKey)
  list(GET run 3 currentKey)
  set(name ${pack}${level})
  set(data ${WORK}/${name})
  make_player(${data} Skin=1 LaunchDay=${today} FacebookReq=1 ShareReq=1)
  run_vemo(${name} --headless --seed 1 --data-dir ${data} --pack ${pack} --level ${level}
           --script ${scripts}/${name}.vemo)
  string(REPLACE "<name>" "${name}" files "${ARGN}")
  expect_files(${name} ${data} "${vemo_err}" ${files})
  expect_key(${data} ${clearedKey} ${level})
  math(EXPR next "${level} + 1")
  expect_key(${data} ${currentKey} ${next})
  message(STATUS "${name}: ${done}")
endfunction()
