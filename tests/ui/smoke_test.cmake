# Starts the real program on a virtual X server with its screenshot
# self-check and fails unless it exits cleanly and leaves a PNG picture of
# its window.
file(REMOVE ${OUTPUT} ${OUTPUT}.failed.png)

# A copy with the card data in a folder of the test's own: run in bin/, the
# load would leave its deck folder in bin/KESTRIN.INI.
get_filename_component(built ${PROGRAM} DIRECTORY)
set(own ${OUTPUT}.program)
file(REMOVE_RECURSE ${own})
file(COPY ${PROGRAM} ${built}/CardStat.Dat DESTINATION ${own})
get_filename_component(name ${PROGRAM} NAME)
set(PROGRAM ${own}/${name})
execute_process(
    COMMAND ${WITH_XVFB} -screen 0 1024x768x24 -- ${PROGRAM} --screenshot ${OUTPUT}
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

# Nobody is at the screen in this mode: a failure message must go to stderr
# and end the program with a non-zero exit, never wait in a box for an OK.
execute_process(
    COMMAND ${WITH_XVFB} -screen 0 1024x768x24 -- ${PROGRAM} --screenshot ${OUTPUT}.failed.png
            --selection /nonexistent/deck.txt
    RESULT_VARIABLE result
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$")
    message(FATAL_ERROR "a failed load in screenshot mode ended with '${result}'")
endif()
if(NOT errors MATCHES "File '/nonexistent/deck.txt' is not a valid deck file.")
    message(FATAL_ERROR "no failure message on stderr: ${errors}")
endif()

# Under a window manager: the client area is 528 x (302 + menu bar) and the
# frame the window manager reports is centred on the screen.
if(OPENBOX AND WM_CHECK)
    execute_process(
        COMMAND ${WITH_XVFB} -screen 0 1024x768x24 -- sh ${WM_CHECK} ${PROGRAM}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 60)
    message(STATUS "${output}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "under openbox: ${result}\n${output}${errors}")
    endif()
else()
    message(FATAL_ERROR "openbox, xdotool or xwininfo missing: run scripts/install-deps.sh")
endif()
file(REMOVE_RECURSE ${own})
