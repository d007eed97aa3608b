# Lays out the web site beside the linked game:
#   cmake -DSITE=<site folder> -DSOURCE=<platform/web/site> -DCJK_FONT=<file> -P MakeSite.cmake
# The offline cache (sw.js) gets the build's name, a hash of every file it
# keeps, so a new build replaces the old one in the players' browsers. Every
# file a browser may take compressed also gets its .gz beside it, made once
# here, for hosts (and scripts/serve-web) that serve those as they are.

foreach(f index.html manifest.webmanifest icon-192.png icon-512.png)
  configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${SITE}/fonts)
configure_file(${CJK_FONT} ${SITE}/fonts/wqy-microhei.ttc COPYONLY)

set(cached index.html vemo.js vemo.wasm vemo.data manifest.webmanifest icon-192.png icon-512.png)
set(all "")
set(VEMO_WEB_FILES "")
foreach(f ${cached})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "${SITE}/${f} is missing: the game did not link?")
  endif()
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f}:${h}\n")
  string(APPEND VEMO_WEB_FILES "  '${f}': '${h}',\n")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 VEMO_WEB_BUILD)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
file(WRITE ${SITE}/build.txt "${VEMO_WEB_BUILD}\n")

find_program(GZIP gzip REQUIRED)
foreach(f index.html vemo.js vemo.wasm vemo.data manifest.webmanifest sw.js fonts/wqy-microhei.ttc)
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${SITE}/${f} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${SITE}/${f} failed")
  endif()
endforeach()
