# Helpers of the scripts that play the game itself (`vemo --headless`) and
# read its save store with vemoctl. The including script gives VEMO, VEMOCTL
# and WORK; including this empties WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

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
