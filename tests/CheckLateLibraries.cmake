# Fails when the program BIN calls a function of SDL2, SDL_ttf, SDL_image or fontconfig that it takes
# from the library itself, naming the functions: each needs its line in src/app/LateLibraries.cpp,
# which opens those libraries at their first use so that a headless start does without them (a
# function linked from the library makes the program load it, and what it brings, as it starts).
execute_process(COMMAND nm --dynamic --undefined-only ${BIN} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic symbols of ${BIN}")
endif()
string(REGEX MATCHALL "[ \t](SDL_|TTF_|IMG_|Fc)[A-Za-z0-9_]+" functions "${undefined}")
if(functions)
  list(TRANSFORM functions STRIP)
  list(REMOVE_DUPLICATES functions)
  string(REPLACE ";" " " functions "${functions}")
  message(FATAL_ERROR "${BIN} takes from the libraries themselves, without a line in "
                      "src/app/LateLibraries.cpp: ${functions}")
endif()
