# What a Windows folder holds besides the programs, DLLs and CardStat.Dat
# (installed by their own folders and cmake/Windows.cmake): the help file and
# the licences beside the programs, and in each program its icon, version
# information and manifest. scripts/build-windows.sh zips the installed
# folder and wraps it in an NSIS installer. Included after every target
# exists.
install(FILES ${PROJECT_SOURCE_DIR}/help/Mervick.hlp DESTINATION .)

# --- Licences -------------------------------------------------------------------
# Mervick's own licence as a text file Notepad opens with a double click, and
# beside it the licences of what the folder ships from others: Qt under the
# LGPL 3 (which builds on the GPL 3), the MinGW-w64 runtime under its own.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
foreach(licence LGPL-3 GPL-3)
    if(NOT EXISTS /usr/share/common-licenses/${licence})
        message(FATAL_ERROR "/usr/share/common-licenses/${licence} is missing (Debian's base-files)")
    endif()
    install(FILES /usr/share/common-licenses/${licence} DESTINATION licences
            RENAME ${licence}.txt)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/third-party.txt DESTINATION licences)

# --- Resources: icon, version information, manifest -------------------------------
# The icon is drawn from the same drawing as the Linux icons, at the sizes
# Explorer, the task bar and Apps & features ask for.
find_program(MERVICK_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(MERVICK_IMAGEMAGICK_CONVERT NAMES convert REQUIRED)
set(MERVICK_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows/mervick.ico)
set(_mervick_icon_pictures)
set(_mervick_icon_commands)
foreach(size 16 20 24 32 40 48 64 256)
    set(picture ${CMAKE_BINARY_DIR}/windows/icon-${size}.png)
    list(APPEND _mervick_icon_pictures ${picture})
    list(APPEND _mervick_icon_commands COMMAND ${MERVICK_RSVG_CONVERT} --width=${size}
         --height=${size} --output=${picture} ${PROJECT_SOURCE_DIR}/packaging/mervick.svg)
endforeach()
add_custom_command(
    OUTPUT ${MERVICK_WINDOWS_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
    ${_mervick_icon_commands}
    COMMAND ${MERVICK_IMAGEMAGICK_CONVERT} ${_mervick_icon_pictures} ${MERVICK_WINDOWS_ICON}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/mervick.svg
    COMMENT "Drawing the Windows icon"
    VERBATIM)
add_custom_target(mervick_windows_icon ALL DEPENDS ${MERVICK_WINDOWS_ICON})

# The copyright line of the licence names the years, once.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _mervick_copyright REGEX "^Copyright")
string(REGEX REPLACE "^Copyright \\(c\\) ([0-9, -]+) .*$" "\\1" MERVICK_COPYRIGHT_YEARS
                     "${_mervick_copyright}")

function(_mervick_windows_resources program description)
    if(NOT TARGET ${program})
        return()
    endif()
    set(MERVICK_RC_PROGRAM ${program})
    set(MERVICK_RC_DESCRIPTION "${description}")
    set(folder ${CMAKE_BINARY_DIR}/windows/${program})
    set(MERVICK_RC_MANIFEST ${folder}/${program}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in
                   ${MERVICK_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${folder}/${program}.rc @ONLY)
    target_sources(${program} PRIVATE ${folder}/${program}.rc)
    # windres reads the icon and the manifest; the build sees neither as an input.
    set_source_files_properties(
        ${folder}/${program}.rc TARGET_DIRECTORY ${program}
        PROPERTIES OBJECT_DEPENDS "${MERVICK_WINDOWS_ICON};${MERVICK_RC_MANIFEST}")
    add_dependencies(${program} mervick_windows_icon)
endfunction()
_mervick_windows_resources(mervick "Zelvane Mervick, random deck builder")
_mervick_windows_resources(mervick-cli "Zelvane Mervick, command line")
_mervick_windows_resources(mervick-carddata "Zelvane Mervick card data writer")
