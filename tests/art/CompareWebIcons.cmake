# cmake -DVEMO_ART=... -DCOMMITTED=<platform/web/site> -DSCRATCH=... -P CompareWebIcons.cmake
set(WORK ${SCRATCH})
include(${CMAKE_CURRENT_LIST_DIR}/../WorkFolder.cmake)
set(SCRATCH ${WORK})
execute_process(COMMAND ${VEMO_ART} --web-icons ${SCRATCH} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vemo_art --web-icons failed (${rc}): ${out}${err}")
endif()
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*.png)
if(NOT made)
  message(FATAL_ERROR "vemo_art --web-icons wrote no icon")
endif()
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${f} ${COMMITTED}/${f}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${COMMITTED}/${f} is not what vemo_art makes: regenerate with "
                        "build/tools/art/vemo_art --web-icons platform/web/site")
  endif()
endforeach()
finish_work()
