# A screenshot of the course for its metadata, from a real run: the course's launcher on the
# build's host, headless, typing the keys of the screenshot NAME; the screen the keys end on,
# at 4:3.
#   cmake -DHOST=pchost -DCOURSE=DIR -DMAKE_ICON=make_icon -DNAME=NAME -DOUTPUT=FILE.png
#         -P screenshot.cmake
set(answers "A\rE\r\r" "E\r\r" "A\r\r" "B\r\r" "B\rE\r\r" "B\r\r" "\r\rA\r\r" "C\r\r" "C\r\r"
    "A\r\r" "D\r\r" "A\r\r" "C\r\r" "A\rE\r\r")
if(NAME STREQUAL "title")
  set(keys "")
elseif(NAME STREQUAL "main-menu")
  set(keys "\r\r")
elseif(NAME STREQUAL "graphs")
  # The practice test's first fourteen answers: question 15 opens on its graphs.
  string(JOIN "" keys "\r\r1\r" ${answers})
else()
  message(FATAL_ERROR "no screenshot ${NAME}")
endif()
set(scratch ${OUTPUT}.run)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/config)
file(WRITE ${scratch}/keys "${keys}")
# The user's own settings (colours, speech) are not the course's picture.
set(ENV{XDG_CONFIG_HOME} ${scratch}/config)
execute_process(COMMAND ${HOST} --frontend=none --clock=virtual --keys=${scratch}/keys
                        --png=${scratch}/screen.png -- COURSE.BAT
                WORKING_DIRECTORY ${COURSE} RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 124 OR NOT EXISTS ${scratch}/screen.png)
  message(FATAL_ERROR "screenshot ${NAME}: the run ended with ${status}, not at a key wait: ${errors}")
endif()
execute_process(COMMAND ${MAKE_ICON} --screenshot ${scratch}/screen.png ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "screenshot ${NAME}: cannot make ${OUTPUT}")
endif()
file(REMOVE_RECURSE ${scratch})
