# Levels solved with keys alone through the game itself: `vemo --headless
# --pack P --level N --script S` with a script of `key` lines only (written
# by tools/scenes/make_key_scripts.py), and the save store must then hold the
# clear.
#   cmake -DVEMO=<exe> -DVEMOCTL=<exe> -DSOURCE=<repo> -DWORK=<dir> -P RunKeyScripts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../GameRuns.cmake)

foreach(run "joy;4;ClearedJoyLevel;CurrentJoyLevel" "relax;37;ClearedRelaxLevel;CurrentRelaxLevel"
            "happy;21;ClearedHappyLevel;CurrentHappyLevel"
            "delight;58;ClearedDelightLevel;CurrentDelightLevel"
            "journey;150;ClearedLevel;CurrentLevel")
  clear_level("${run}" ${SOURCE}/tests/play/keyscripts "cleared by keys" <name>_keys.png
              orvane_vemo.png)
endforeach()
finish_work()
