# Starts the real program under xvfb-run with its screenshot self-check and
# fails unless it exits cleanly and leaves a PNG picture of its window.
file(REMOVE ${OUTPUT})
execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${PROGRAM} --screenshot ${OUTPUT}
            --selection ${SELECTION} --limits 8,3,4,3,2
    RESULT_VARIABLE result
    TIMEOUT 90)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "mervick ended with ${result}")
endif()
if(NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "no screenshot was written to ${OUTPUT}")
endif()
file(READ ${OUTPUT} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${OUTPUT} is not a PNG file")
endif()
