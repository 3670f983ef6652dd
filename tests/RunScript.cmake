# Plays headless scripts on a fresh store: SCRIPTS is one script, or several separated by "|", each
# played as its own launch of the game on the same save. FLAGS (optional, separated by ";") are
# given to every run. Fails when a run exits non-zero.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  execute_process(COMMAND ${BIN} --headless ${FLAGS} --script ${script} --save ${WORK}/save.sqlite
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "script ${script} failed (exit ${rc})")
  endif()
endforeach()
