# Fails when the program BIN loads SDL2, SDL_ttf, SDL_image or fontconfig at its start, naming the
# functions that bring them in: each needs its line in src/app/LateLibraries.cpp, which opens those
# libraries at their first use so that a headless start does without them.
execute_process(COMMAND readelf --dynamic --wide ${BIN} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${BIN}")
endif()
string(REGEX MATCHALL "Shared library: \\[(libSDL2[^]]*|libfontconfig[^]]*)\\]" early "${dynamic}")
if(early)
  execute_process(COMMAND nm --dynamic --undefined-only ${BIN} OUTPUT_VARIABLE undefined)
  string(REGEX MATCHALL "(SDL_|TTF_|IMG_|Fc)[A-Za-z0-9_]+" functions "${undefined}")
  list(REMOVE_DUPLICATES functions)
  string(REPLACE ";" " " functions "${functions}")
  string(REPLACE ";" " " early "${early}")
  message(FATAL_ERROR "${BIN} loads at its start: ${early}\n"
                      "because it calls, without a line in src/app/LateLibraries.cpp: ${functions}")
endif()
