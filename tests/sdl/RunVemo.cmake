# Runs the game headless end to end and checks what it leaves behind.
#   cmake -DVEMO=<exe> -DSOURCE=<repo> -DWORK=<scratch dir> -P RunVemo.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../WorkFolder.cmake)

function(run_vemo expected_rc out_var)
  execute_process(COMMAND ${VEMO} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc STREQUAL "${expected_rc}")
    message(FATAL_ERROR "vemo ${ARGN}: exit ${rc}, wanted ${expected_rc}\n${out}\n${err}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

# The demo script runs through and leaves its screenshots, dump, store and log.
run_vemo(0 out --headless --scene Demo --script ${SOURCE}/tests/sdl/demo.vemo --data-dir ${WORK}/data)
foreach(f demo_start.png demo.png demo.json prefs.db vemo.log)
  if(NOT EXISTS ${WORK}/data/${f})
    message(FATAL_ERROR "the demo run left no ${f} in the data folder\n${out}")
  endif()
endforeach()
file(SIZE ${WORK}/data/demo.png size)
if(size LESS 1000)
  message(FATAL_ERROR "demo.png is only ${size} bytes")
endif()

# Screenshots go to --screenshot-dir when one is given.
run_vemo(0 out --headless --scene Demo --script ${SOURCE}/tests/sdl/demo.vemo --data-dir ${WORK}/data2
         --screenshot-dir ${WORK}/shots)
if(NOT EXISTS ${WORK}/shots/demo.png OR EXISTS ${WORK}/data2/demo.png)
  message(FATAL_ERROR "screenshots did not go to --screenshot-dir")
endif()

# A failing script exits non-zero and names its line.
file(WRITE ${WORK}/bad.vemo "wait 0.1\nexpect-scene Elsewhere\n")
run_vemo(1 out --headless --script ${WORK}/bad.vemo --data-dir ${WORK}/data)
if(NOT out MATCHES "line 2: expect-scene")
  message(FATAL_ERROR "the failing script's message does not name line 2:\n${out}")
endif()

# Bad options and unknown scenes are refused with a reason.
run_vemo(2 out --windowed 12 --headless)
if(NOT out MATCHES "--windowed")
  message(FATAL_ERROR "no reason given for a bad --windowed:\n${out}")
endif()
run_vemo(2 out --pack joy)
run_vemo(2 out --pack happy --level 101)
run_vemo(2 out --bogus)
run_vemo(0 out --help)
if(NOT out MATCHES "--script FILE")
  message(FATAL_ERROR "--help does not list the options:\n${out}")
endif()
run_vemo(1 out --headless --scene NoSuchScene --script ${SOURCE}/tests/sdl/demo.vemo
         --data-dir ${WORK}/data)
if(NOT out MATCHES "NoSuchScene")
  message(FATAL_ERROR "an unknown scene is not named:\n${out}")
endif()
finish_work()
