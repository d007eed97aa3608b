# The web build's libraries, under the names the desktop build finds them by.
#
# VEMO_WEB_DEPS is the folder scripts/web/deps.py built them into (include/
# and lib/); scripts/build-web passes it. Also the flags every target of the
# web build compiles and links with.

set(VEMO_WEB_DEPS "" CACHE PATH "Folder of the web build's libraries (scripts/web/deps.py)")
if(NOT EXISTS "${VEMO_WEB_DEPS}/versions.txt")
  message(FATAL_ERROR "VEMO_WEB_DEPS (\"${VEMO_WEB_DEPS}\") holds no built libraries: "
                      "build the web version with scripts/build-web")
endif()
set(VEMO_WEB_INCLUDE ${VEMO_WEB_DEPS}/include)
set(VEMO_WEB_LIB ${VEMO_WEB_DEPS}/lib)

function(vemo_web_import target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${VEMO_WEB_LIB}/lib${lib}.a)
  target_include_directories(${target} SYSTEM INTERFACE ${ARGN})
endfunction()

vemo_web_import(vemo_web_z z ${VEMO_WEB_INCLUDE})
vemo_web_import(vemo_web_png png ${VEMO_WEB_INCLUDE})
target_link_libraries(vemo_web_png INTERFACE vemo_web_z)
vemo_web_import(vemo_web_freetype freetype ${VEMO_WEB_INCLUDE}/freetype2)
# FreeType's configuration names our own module list and options.
target_compile_definitions(vemo_web_freetype INTERFACE "FT_CONFIG_MODULES_H=<vemo-ftmodule.h>"
                                                       "FT_CONFIG_OPTIONS_H=<vemo-ftoption.h>")
vemo_web_import(vemo_web_harfbuzz harfbuzz ${VEMO_WEB_INCLUDE}/harfbuzz)
target_link_libraries(vemo_web_harfbuzz INTERFACE vemo_web_freetype)

vemo_web_import(SDL2::SDL2 SDL2 ${VEMO_WEB_INCLUDE}/SDL2)
vemo_web_import(vemo_web_sdl2_image SDL2_image ${VEMO_WEB_INCLUDE}/SDL2)
target_link_libraries(vemo_web_sdl2_image INTERFACE vemo_web_png SDL2::SDL2)
vemo_web_import(vemo_web_sdl2_ttf SDL2_ttf ${VEMO_WEB_INCLUDE}/SDL2)
target_link_libraries(vemo_web_sdl2_ttf INTERFACE vemo_web_harfbuzz vemo_web_freetype SDL2::SDL2)
vemo_web_import(vemo_web_sdl2_mixer SDL2_mixer ${VEMO_WEB_INCLUDE}/SDL2)
target_link_libraries(vemo_web_sdl2_mixer INTERFACE SDL2::SDL2)
add_library(vemo_web_sdl_extras INTERFACE)
target_link_libraries(vemo_web_sdl_extras INTERFACE vemo_web_sdl2_image vemo_web_sdl2_ttf
                                                    vemo_web_sdl2_mixer)

vemo_web_import(SQLite::SQLite3 sqlite3 ${VEMO_WEB_INCLUDE})
vemo_web_import(OpenSSL::Crypto crypto ${VEMO_WEB_INCLUDE})

# Header-only JSON: the same Debian package as the desktop's, headers alone
# copied so that no other system header comes into the web build.
find_path(VEMO_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
file(COPY ${VEMO_NLOHMANN_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM
                           INTERFACE ${CMAKE_BINARY_DIR}/web-include)

# One thread in a browser tab (no SharedArrayBuffer needed): the standard
# library's locks are no-ops there.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Compile flags of the whole web build:
# - the standard <coroutine> names over the toolchain's experimental ones
#   (platform/web/compat/coroutine says why);
# - coroutines hand over to each other with tail calls, which wasm has only
#   as a feature to switch on (every current browser has it);
# - exceptions as wasm's own, which the engine catches at its boundary.
target_include_directories(vemo_options SYSTEM BEFORE
                           INTERFACE ${CMAKE_SOURCE_DIR}/platform/web/compat)
target_compile_options(vemo_options INTERFACE -mtail-call -fwasm-exceptions
                                              -Wno-deprecated-experimental-coroutine)
target_link_options(vemo_options INTERFACE -mtail-call -fwasm-exceptions)
