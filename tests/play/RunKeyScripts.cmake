# Levels solved with keys alone through the game itself: `vemo --headless
# --pack P --level N --script S` with a script of `key` lines only (written
# by tools/scenes/make_key_scripts.py), and the save store must then hold the
# clear.
#   cmake -DVEMO=<exe> -DVEMOCTL=<exe> -DSOURCE=<repo> -DWORK=<dir> -P RunKeyScripts.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_key data key wanted)
  execute_process(COMMAND ${VEMOCTL} prefs get ${key} --int --data-dir ${data}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${wanted}")
    message(FATAL_ERROR "${data}: ${key} is \"${out}\" (exit ${rc}), wanted ${wanted}\n${err}")
  endif()
endfunction()

foreach(run "joy;4;ClearedJoyLevel;CurrentJoyLevel" "relax;37;ClearedRelaxLevel;CurrentRelaxLevel"
            "happy;21;ClearedHappyLevel;CurrentHappyLevel"
            "delight;58;ClearedDelightLevel;CurrentDelightLevel"
            "journey;150;ClearedLevel;CurrentLevel")
  list(GET run 0 pack)
  list(GET run 1 level)
  list(GET run 2 clearedKey)
  list(GET run 3 currentKey)
  set(name ${pack}${level})
  set(data ${WORK}/${name})
  file(MAKE_DIRECTORY ${data})
  # A player past the first launch (skin 1) who has had today's bonus and
  # answered the social offers, so no dialog covers the board.
  string(TIMESTAMP today "%j")
  math(EXPR today "${today}")
  foreach(pref "Skin;1" "LaunchDay;${today}" "FacebookReq;1" "ShareReq;1")
    list(GET pref 0 key)
    list(GET pref 1 value)
    execute_process(COMMAND ${VEMOCTL} prefs set ${key} ${value} --int --data-dir ${data}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "vemoctl prefs set ${key}: exit ${rc}\n${err}")
    endif()
  endforeach()
  execute_process(COMMAND ${VEMO} --headless --seed 1 --data-dir ${data} --pack ${pack} --level ${level}
                          --script ${SOURCE}/tests/play/keyscripts/${name}.vemo
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: vemo exited ${rc}\n${out}\n${err}")
  endif()
  foreach(f ${name}_keys.png orvane_vemo.png)
    if(NOT EXISTS ${data}/${f})
      message(FATAL_ERROR "${name}: no ${f} in the data folder\n${err}")
    endif()
  endforeach()
  expect_key(${data} ${clearedKey} ${level})
  math(EXPR next "${level} + 1")
  expect_key(${data} ${currentKey} ${next})
  message(STATUS "${name}: cleared by keys")
endforeach()
