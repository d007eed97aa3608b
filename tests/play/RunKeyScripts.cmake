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
  list(GET run 0 pack)
  list(GET run 1 level)
  list(GET run 2 clearedKey)
  list(GET run 3 currentKey)
  set(name ${pack}${level})
  set(data ${WORK}/${name})
  # A player past the first launch (skin 1) who has had today's bonus and
  # answered the social offers, so no dialog covers the board.
  make_player(${data} Skin=1 LaunchDay=${today} FacebookReq=1 ShareReq=1)
  run_vemo(${name} --headless --seed 1 --data-dir ${data} --pack ${pack} --level ${level}
           --script ${SOURCE}/tests/play/keyscripts/${name}.vemo)
  expect_files(${name} ${data} "${vemo_err}" ${name}_keys.png orvane_vemo.png)
  expect_key(${data} ${clearedKey} ${level})
  math(EXPR next "${level} + 1")
  expect_key(${data} ${currentKey} ${next})
  message(STATUS "${name}: cleared by keys")
endforeach()
