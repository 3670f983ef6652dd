# The game's music, rendered by the build: every score of data/music/ becomes the file of the same
# name under KC_MUSIC_DIR (data/music/bgm1.score -> music/bgm1.mp3). A tune goes through kc_score
# (a MIDI file of two passes), fluidsynth with a General MIDI soundfont (a WAV render) and kc_score
# again (the second pass, seamed and levelled); a noise piece is made by kc_score alone. lame encodes
# the loop as MP3 with its gapless header, so the decoder returns exactly the loop's frames. Each track
# depends on its own score only (and on the tool and the soundfont), so editing a score renders that
# track again and nothing else.
find_program(KC_FLUIDSYNTH fluidsynth)
find_program(KC_LAME lame)
find_file(KC_SOUNDFONT TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 NO_DEFAULT_PATH)
if(NOT KC_FLUIDSYNTH OR NOT KC_LAME OR NOT KC_SOUNDFONT)
  message(FATAL_ERROR "The music is rendered by the build: it needs the Debian packages fluidsynth, lame and "
                      "timgm6mb-soundfont (bash scripts/setup.sh installs them).")
endif()

set(KC_MUSIC_WORK ${CMAKE_BINARY_DIR}/music-work)
file(MAKE_DIRECTORY ${KC_MUSIC_DIR} ${KC_MUSIC_WORK})
file(GLOB KC_SCORES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/music/*.score)
set(KC_MUSIC_FILES)
foreach(score ${KC_SCORES})
  get_filename_component(name ${score} NAME_WE)
  set(loop ${KC_MUSIC_WORK}/${name}.loop.wav)
  file(STRINGS ${score} noise_lines REGEX "^noise[ \t]")
  if(noise_lines)
    add_custom_command(OUTPUT ${loop}
                       COMMAND kc_score noise ${score} ${loop}
                       DEPENDS ${score} kc_score
                       COMMENT "Making the noise loop ${name}"
                       VERBATIM)
  else()
    set(midi ${KC_MUSIC_WORK}/${name}.mid)
    set(render ${KC_MUSIC_WORK}/${name}.render.wav)
    add_custom_command(OUTPUT ${loop}
                       COMMAND kc_score midi ${score} ${midi}
                       COMMAND ${KC_FLUIDSYNTH} -n -i -q -R 1 -C 0 -g 0.5 -r 44100 -O float -T wav -F ${render}
                               ${KC_SOUNDFONT} ${midi}
                       COMMAND kc_score loop ${score} ${render} ${loop}
                       COMMAND ${CMAKE_COMMAND} -E rm -f ${render}
                       BYPRODUCTS ${midi}
                       DEPENDS ${score} kc_score ${KC_SOUNDFONT}
                       COMMENT "Rendering the tune ${name}"
                       VERBATIM)
  endif()
  # The encoder is given the loop with its own end before its start and its start after its end, so
  # its first and last frames code the sound that really surrounds them at the turn (not a step from
  # silence, heard as a hiss at every turn); the header then drops the added frames.
  set(mp3 ${KC_MUSIC_DIR}/${name}.mp3)
  set(wrapped ${KC_MUSIC_WORK}/${name}.wrapped.wav)
  set(encoded ${KC_MUSIC_WORK}/${name}.wrapped.mp3)
  add_custom_command(OUTPUT ${mp3}
                     COMMAND kc_score wrap ${loop} ${wrapped}
                     COMMAND ${KC_LAME} --quiet --noreplaygain -V 2 ${wrapped} ${encoded}
                     COMMAND kc_score gapless ${encoded} ${mp3}
                     COMMAND ${CMAKE_COMMAND} -E rm -f ${wrapped} ${encoded}
                     DEPENDS ${loop} kc_score
                     COMMENT "Encoding ${name}.mp3"
                     VERBATIM)
  list(APPEND KC_MUSIC_FILES ${mp3})
endforeach()
add_custom_target(music ALL DEPENDS ${KC_MUSIC_FILES})
