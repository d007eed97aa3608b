# The play screen end to end through the game itself: `vemo --headless
# --pack P --level N --script S` drags every block of the level to its place,
# and the save store must then hold the clear.
#   cmake -DVEMO=<exe> -DVEMOCTL=<exe> -DSOURCE=<repo> -DWORK=<dir> -P RunPlayScripts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../GameRuns.cmake)

foreach(run "joy;1;ClearedJoyLevel;CurrentJoyLevel" "joy;2;ClearedJoyLevel;CurrentJoyLevel"
            "joy;3;ClearedJoyLevel;CurrentJoyLevel" "journey;196;ClearedLevel;CurrentLevel")
  clear_level("${run}" ${SOURCE}/tests/play/scripts "cleared" <name>_drag.png <name>_clear.png
              <name>_clear.json orvane_vemo.png)
endforeach()
finish_work()
