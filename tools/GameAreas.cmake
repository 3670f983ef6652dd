# The area of a file of the game, for the build's libraries (CMakeLists.txt) and the include check
# (tools/CheckGameAreas.cmake): `path` is a path under src/, or an include's path, both starting with
# game/. An area is a folder of src/game, except config (src/game/Config.h), webadvert (the web-advert
# component, src/game/ads/WebAdvert.*) and game (the other top-level files).
function(kc_game_area_of path out)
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
