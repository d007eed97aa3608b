# Each script of scripts/ ends with "close", the window's close button, at a
# moment where progress is on the move; the save store must then hold every
# key as the player left it.
#   cmake -DVEMO=<exe> -DVEMOCTL=<exe> -DSOURCE=<repo> -DWORK=<dir> -P RunCloseScripts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../GameRuns.cmake)

# name|key=value|...: the keys expected after the close
set(runs
    "close_carry|NightMode=1|ClearedJoyLevel=0|CurrentJoyLevel=1|HintGetCount=0"
    "close_replay|ClearedJoyLevel=1|CurrentJoyLevel=2|HintGetCount=1|NightMode=0"
    "close_load|Skin=2|ClearedRelaxLevel=50|CurrentJoyLevel=1")
foreach(run ${runs})
  string(REPLACE "|" ";" run "${run}")
  list(POP_FRONT run name)
  set(data ${WORK}/${name})
  # A player past the first launch who has had today's bonus, with skin 2
  # earned (50 levels of RELAX cleared) and JOY level 1 to play.
  make_player(${data} FirstLaunch=1 Skin=1 LaunchDay=${today} FacebookReq=1 ShareReq=1 NumHint=5
              HintGetCount=0 NightMode=0 ClearedJoyLevel=0 ClearedRelaxLevel=50
              CurrentRelaxLevel=51)
  run_vemo(${name} --headless --data-dir ${data} --pack joy --level 1
           --script ${SOURCE}/tests/exit/scripts/${name}.vemo)
  if(NOT vemo_err MATCHES "the game quit at line")
    message(FATAL_ERROR "${name}: the script ran past its close\n${vemo_err}")
  endif()
  foreach(pair ${run})
    string(REPLACE "=" ";" kv ${pair})
    list(GET kv 0 key)
    list(GET kv 1 value)
    expect_key(${data} ${key} ${value})
  endforeach()
  message(STATUS "${name}: every key kept")
endforeach()
finish_work()
