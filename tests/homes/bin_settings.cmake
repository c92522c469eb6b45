# Around the whole test run: notes whether the build tree's bin/ holds a
# settings file before the first test (MODE=note) and fails when one
# appeared or changed by the last (MODE=check). A test that runs the window
# program in bin/ itself leaves its deck folder there, and a bin/ copied as
# a portable folder would then carry it; tests run their programs from
# folders of their own.
# Usage: cmake -DMODE=note|check -DBIN=<bin folder> -DSTATE=<file> -P bin_settings.cmake
set(settings ${BIN}/KESTRIN.INI)
set(state "none")
if(EXISTS ${settings})
    file(SHA256 ${settings} hash)
    file(TIMESTAMP ${settings} changed "%Y-%m-%dT%H:%M:%S" UTC)
    set(state "${hash} ${changed}")
endif()
if(MODE STREQUAL "note")
    file(WRITE ${STATE} "${state}")
    return()
endif()
if(NOT EXISTS ${STATE})
    message(FATAL_ERROR "${STATE} is missing: the note taken before the tests did not run")
endif()
file(READ ${STATE} before)
if(NOT state STREQUAL before)
    file(READ ${settings} contents)
    message(FATAL_ERROR "A test wrote ${settings}, which a copied bin/ would carry:\n"
                        "${contents}\nRun the program from a folder of its own in the test.")
endif()
message(STATUS "${settings}: unchanged by the tests (${state})")
