# Holds every `#include "game/..."` of src/game against the areas' order written in CMakeLists.txt
# (KC_GAME_AREAS): a file may include its own area and the areas its row allows, nothing else. Run by
# the build (cmake -P) before the game's library compiles, so an include against the order stops the
# build, naming the file, the include and the rule. The includes listed in KC_GAME_AREA_DEBTS are the
# ones still to be moved; they pass, and a listed one that no longer occurs fails, so the list shrinks
# with the code.
#
# -DSOURCE_DIR=the source tree  -DAREAS=rows "area:dep,dep" joined by "|"  -DDEBTS="file>include"
# joined by "|"  -DSTAMP=file written when the check passes
cmake_minimum_required(VERSION 3.20)

# The area of a file under src/game/ (or of an include's path under game/).
function(kc_area_of path out)
  if(path MATCHES "^game/Config\\.h$")
    set(area config)
  elseif(path MATCHES "^game/ads/WebAdvert\\.(h|cpp)$")
    set(area webadvert)
  elseif(path MATCHES "^game/([^/]+)/")
    set(area ${CMAKE_MATCH_1})
  else()
    set(area game)
  endif()
  set(${out} ${area} PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" rows "${AREAS}")
set(known "")
foreach(row ${rows})
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${row}")
  set(name ${CMAKE_MATCH_1})
  string(REPLACE "," ";" deps "${CMAKE_MATCH_2}")
  set(allowed_${name} ${name} ${deps})
  list(APPEND known ${name})
endforeach()
string(REPLACE "|" ";" debts "${DEBTS}")
set(seen_debts "")

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/game/*.h" "${SOURCE_DIR}/src/game/*.cpp")
list(SORT files)
set(faults "")
foreach(file ${files})
  kc_area_of("${file}" area)
  if(NOT area IN_LIST known)
    string(APPEND faults "src/${file}: its area \"${area}\" has no row in KC_GAME_AREAS\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line ${lines})
    string(REGEX MATCH "\"(game/[^\"]+)\"" _ "${line}")
    set(include ${CMAKE_MATCH_1})
    kc_area_of("${include}" target)
    if(target IN_LIST allowed_${area})
      continue()
    endif()
    if("src/${file}>${include}" IN_LIST debts)
      list(APPEND seen_debts "src/${file}>${include}")
      continue()
    endif()
    list(JOIN allowed_${area} ", " rule)
    string(APPEND faults
           "src/${file}: includes \"${include}\" (area ${target}); area ${area} may include only ${rule}\n")
  endforeach()
endforeach()
foreach(debt ${debts})
  if(NOT debt IN_LIST seen_debts)
    string(APPEND faults "KC_GAME_AREA_DEBTS lists \"${debt}\", which no longer occurs: take it off the list\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The game's areas' order (KC_GAME_AREAS in CMakeLists.txt) is broken:\n${faults}")
endif()
file(WRITE "${STAMP}" "ok\n")
