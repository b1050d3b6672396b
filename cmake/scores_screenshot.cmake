# Takes the score server's picture of the game with the headless runner, in
# the generated game folder, and leaves that folder as it found it: the
# settings, records and restart files the runner writes in data/ are removed
# unless they were there before. Run with -P and GAME_DIR, RUNNER, SCRIPT.
cmake_policy(SET CMP0057 NEW)  # IN_LIST in script mode
file(GLOB before RELATIVE ${GAME_DIR}/data ${GAME_DIR}/data/*)
execute_process(
  COMMAND ${RUNNER} --game-dir ${GAME_DIR} --seed 7 --frames 340 --script ${SCRIPT}
  WORKING_DIRECTORY ${GAME_DIR}
  RESULT_VARIABLE result)
file(GLOB after RELATIVE ${GAME_DIR}/data ${GAME_DIR}/data/*)
foreach(name ${after})
  if(NOT name IN_LIST before)
    file(REMOVE ${GAME_DIR}/data/${name})
  endif()
endforeach()
if(NOT result EQUAL 0 OR NOT EXISTS ${GAME_DIR}/scores-screenshot.png)
  message(FATAL_ERROR "the headless runner took no picture (${result})")
endif()
