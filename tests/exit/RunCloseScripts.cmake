# Each script of scripts/ ends with "close", the window's close button, at a
# moment where progress is on the move; the save store must then hold every
# key as the player left it.
#   cmake -DVEMO=<exe> -DVEMOCTL=<exe> -DSOURCE=<repo> -DWORK=<dir> -P RunCloseScripts.cmake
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

# name|key=value|...: the keys expected after the close
set(runs
    "close_carry|NightMode=1|ClearedJoyLevel=0|CurrentJoyLevel=1|HintGetCount=0"
    "close_replay|ClearedJoyLevel=1|CurrentJoyLevel=2|HintGetCount=1|NightMode=0"
    "close_load|Skin=2|ClearedRelaxLevel=50|CurrentJoyLevel=1")
string(TIMESTAMP today "%j")
math(EXPR today "${today}")
foreach(run ${runs})
  string(REPLACE "|" ";" run "${run}")
  list(POP_FRONT run name)
  set(data ${WORK}/${name})
  file(MAKE_DIRECTORY ${data})
  # A player past the first launch who has had today's bonus, with skin 2
  # earned (50 levels of RELAX cleared) and JOY level 1 to play.
  foreach(pref "FirstLaunch;1" "Skin;1" "LaunchDay;${today}" "FacebookReq;1" "ShareReq;1"
               "NumHint;5" "HintGetCount;0" "NightMode;0" "ClearedJoyLevel;0"
               "ClearedRelaxLevel;50" "CurrentRelaxLevel;51")
    list(GET pref 0 key)
    list(GET pref 1 value)
    set_key(${data} ${key} ${value})
  endforeach()
  execute_process(COMMAND ${VEMO} --headless --data-dir ${data} --pack joy --level 1
                          --script ${SOURCE}/tests/exit/scripts/${name}.vemo
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: vemo exited ${rc}\n${out}\n${err}")
  endif()
  if(NOT err MATCHES "the game quit at line")
    message(FATAL_ERROR "${name}: the script ran past its close\n${err}")
  endif()
  foreach(pair ${run})
    string(REPLACE "=" ";" kv ${pair})
    list(GET kv 0 key)
    list(GET kv 1 value)
    expect_key(${data} ${key} ${value})
  endforeach()
  message(STATUS "${name}: every key kept")
endforeach()
