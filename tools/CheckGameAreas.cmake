# Holds every include of src/game against the areas' order written in CMakeLists.txt (KC_GAME_AREAS):
# a file may include its own area and the areas its row allows, nothing else. Run by the build
# (cmake -P) before any of the game's libraries compiles, so an include against the order stops the
# build, naming the file, the include and the rule. A game header is included by its path from src/
# ("game/..."), the runtime's likewise ("platform/..."); any other quoted include (a path relative to
# the file, "../floor/ShopFloor.h", or a front end's header) and a game header in angle brackets are
# refused too, since they would pass by the rule unseen.
#
# -DSOURCE_DIR=the source tree  -DAREAS=rows "area:dep,dep" joined by "|"  -DSTAMP=file written when
# the check passes
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/GameAreas.cmake)

string(REPLACE "|" ";" rows "${AREAS}")
set(known "")
foreach(row ${rows})
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${row}")
  set(name ${CMAKE_MATCH_1})
  string(REPLACE "," ";" deps "${CMAKE_MATCH_2}")
  set(allowed_${name} ${name} ${deps})
  list(APPEND known ${name})
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/game/*.h" "${SOURCE_DIR}/src/game/*.cpp")
list(SORT files)
set(faults "")
foreach(file ${files})
  kc_game_area_of("${file}" area)
  if(NOT area IN_LIST known)
    string(APPEND faults "src/${file}: its area \"${area}\" has no row in KC_GAME_AREAS\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "<((game|platform)/[^>]*)>")
      string(APPEND faults "src/${file}: includes <${CMAKE_MATCH_1}>; a game or runtime header is included in quotes\n")
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(include ${CMAKE_MATCH_1})
    if(include MATCHES "^platform/" AND NOT include MATCHES "\\.\\.")
      continue()
    endif()
    if(NOT include MATCHES "^game/" OR include MATCHES "\\.\\.")
      string(APPEND faults
             "src/${file}: includes \"${include}\"; a game file includes game/ and platform/ headers by their path from src/\n")
      continue()
    endif()
    kc_game_area_of("${include}" target)
    if(target IN_LIST allowed_${area})
      continue()
    endif()
    list(JOIN allowed_${area} ", " rule)
    string(APPEND faults
           "src/${file}: includes \"${include}\" (area ${target}); area ${area} may include only ${rule}\n")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The game's areas' order (KC_GAME_AREAS in CMakeLists.txt) is broken:\n${faults}")
endif()
file(WRITE "${STAMP}" "ok\n")
