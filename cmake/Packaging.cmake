# Installation layout and packages: the programs and the sample card data in
# their private folder with links in the bin folder, the help file at its
# fixed path, manual pages, desktop entry, icons, AppStream description,
# copyright and changelog, the install test and the package settings.
# Included from the top-level file after every target exists.

# Windows has its own folder layout, zip and installer.
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
    return()
endif()

# The help file's place is fixed at build time. Installed below the prefix it
# follows `cmake --install --prefix`; elsewhere it goes to its absolute path.
cmake_path(GET MERVICK_HELP_FILE FILENAME _mervick_help_name)
cmake_path(GET MERVICK_HELP_FILE PARENT_PATH _mervick_help_dir)
cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${_mervick_help_dir}" NORMALIZE _mervick_help_in_prefix)
if(_mervick_help_in_prefix)
    file(RELATIVE_PATH _mervick_help_dest "${CMAKE_INSTALL_PREFIX}" "${_mervick_help_dir}")
else()
    set(_mervick_help_dest "${_mervick_help_dir}")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/help/Mervick.hlp DESTINATION "${_mervick_help_dest}"
        RENAME "${_mervick_help_name}")

# The programs and CardStat.Dat install themselves into the program folder
# (app/, cli/, tools/, data/). The marker beside them tells the programs that
# they are installed; the build tree has none, so it stays portable.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mervick.installed
        DESTINATION ${MERVICK_INSTALL_PROGRAM_DIR})

set(_mervick_programs mervick-cli mervick-carddata)
if(MERVICK_BUILD_UI)
    list(PREPEND _mervick_programs mervick)
endif()

# Relative links, so the installed tree may move as a whole. The program
# finds its folder through the link's target (/proc/self/exe).
file(RELATIVE_PATH _mervick_link_target "/root/${CMAKE_INSTALL_BINDIR}"
     "/root/${MERVICK_INSTALL_PROGRAM_DIR}")
foreach(program IN LISTS _mervick_programs)
    install(CODE "
        set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${_bin}\")
        message(STATUS \"Installing: \${_bin}/${program}\")
        file(CREATE_LINK \"${_mervick_link_target}/${program}\" \"\${_bin}/${program}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_bin}/${program}\")
    ")
endforeach()

# Manual pages made from each program's --help at build time, so they never
# say anything else than the program does.
find_program(MERVICK_HELP2MAN help2man)
find_program(MERVICK_GZIP gzip)
if(MERVICK_HELP2MAN AND MERVICK_GZIP)
    set(_mervick_man_names
        "mervick=random deck builder for the Zelvane card game"
        "mervick-cli=random deck builder for the Zelvane card game, command line"
        "mervick-carddata=write a Mervick card data file from a card table")
    set(_mervick_man_pages)
    foreach(entry IN LISTS _mervick_man_names)
        string(REPLACE "=" ";" entry "${entry}")
        list(GET entry 0 program)
        list(GET entry 1 description)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${MERVICK_HELP2MAN} --no-info --section=1 --name=${description}
                    --version-string=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
                    --output=${page} $<TARGET_FILE:${program}>
            COMMAND ${MERVICK_GZIP} -9nf ${page}
            DEPENDS ${program}
            COMMENT "Writing the manual page of ${program}"
            VERBATIM)
        list(APPEND _mervick_man_pages ${page}.gz)
    endforeach()
    add_custom_target(mervick_manual_pages ALL DEPENDS ${_mervick_man_pages})
    install(FILES ${_mervick_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(WARNING "help2man or gzip not found: no manual pages are made")
endif()

# Debian wants the copyright and the changelog under the package's name.
set(_mervick_docdir ${CMAKE_INSTALL_DATADIR}/doc/mervick)
if(MERVICK_GZIP)
    set(_mervick_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
    add_custom_command(
        OUTPUT ${_mervick_changelog}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
                ${CMAKE_BINARY_DIR}/packaging/changelog
        COMMAND ${MERVICK_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
        COMMENT "Compressing the changelog"
        VERBATIM)
    add_custom_target(mervick_changelog ALL DEPENDS ${_mervick_changelog})
    install(FILES ${_mervick_changelog} DESTINATION ${_mervick_docdir})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${_mervick_docdir})

if(MERVICK_BUILD_UI)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/mervick.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.mervick.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/mervick.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    # The icon as pictures too, at the sizes menus and docks ask for, drawn
    # from the one drawing.
    find_program(MERVICK_RSVG_CONVERT rsvg-convert)
    if(MERVICK_RSVG_CONVERT)
        set(_mervick_icons)
        foreach(size 16 22 24 32 48 64 128 256)
            set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/mervick.png)
            add_custom_command(
                OUTPUT ${icon}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                COMMAND ${MERVICK_RSVG_CONVERT} --width=${size} --height=${size} --output=${icon}
                        ${PROJECT_SOURCE_DIR}/packaging/mervick.svg
                DEPENDS ${PROJECT_SOURCE_DIR}/packaging/mervick.svg
                COMMENT "Drawing the ${size}x${size} icon"
                VERBATIM)
            list(APPEND _mervick_icons ${icon})
            install(FILES ${icon}
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        endforeach()
        add_custom_target(mervick_icons ALL DEPENDS ${_mervick_icons})
    else()
        message(WARNING "rsvg-convert not found: the icon is installed as SVG only")
    endif()
endif()

# The install test lays the program out in a scratch folder and starts it,
# as an installed program and from the build tree.
if(MERVICK_BUILD_TESTS AND MERVICK_BUILD_UI AND TARGET mervick)
    if(_mervick_help_in_prefix)
        set(_mervick_help_expected "${_mervick_help_dest}/${_mervick_help_name}")
    else()
        set(_mervick_help_expected "")
    endif()
    add_test(NAME install_layout
             COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_COMMAND}
                     ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_BINDIR} ${MERVICK_INSTALL_PROGRAM_DIR}
                     ${CMAKE_INSTALL_DATADIR} "${_mervick_help_expected}"
                     ${PROJECT_SOURCE_DIR}/data/selections/starter.txt)
    # It installs the whole build, so it waits for every other test's build
    # products and runs alone.
    set_tests_properties(install_layout PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)
endif()

# The desktop entry and the AppStream description, checked by the tools made
# for them (the whole package is checked by scripts/check-package.sh).
find_program(MERVICK_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(MERVICK_APPSTREAMCLI appstreamcli)
if(MERVICK_BUILD_TESTS AND MERVICK_DESKTOP_FILE_VALIDATE AND MERVICK_APPSTREAMCLI)
    add_test(NAME desktop_files_valid
             COMMAND ${MERVICK_DESKTOP_FILE_VALIDATE}
                     ${PROJECT_SOURCE_DIR}/packaging/mervick.desktop)
    add_test(NAME appstream_metainfo_valid
             COMMAND ${MERVICK_APPSTREAMCLI} validate --no-net
                     ${PROJECT_SOURCE_DIR}/packaging/org.example.mervick.metainfo.xml)
endif()

# Packages install where the build was configured, so that the help file's
# fixed path and the packaged file agree.
set(CPACK_PACKAGE_NAME "mervick")
set(CPACK_PACKAGE_VENDOR "The Mervick developers")
set(CPACK_PACKAGE_CONTACT "The Mervick developers <mervick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random deck builder for the Zelvane card game")
set(CPACK_PACKAGE_DESCRIPTION
    "Mervick builds random decks for the collectible card game Zelvane. Load a
selection (a deck list of the cards to draw from), say how many assets, bases,
enhancements, interventions and programs the new deck holds, pick its
headquarters and narrow each card type with refinement filters; Build Deck
draws the copies at random and Save Deck writes the deck as a deck list.

The package holds the window program mervick, the command-line companion
mervick-cli and mervick-carddata, which writes a card data file from a table.
It comes with an invented sample card set; a player's own CardStat.Dat goes
to ~/.local/share/mervick/.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Mervick developers <mervick@example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MERVICK_TANDREL_URL}")
# Helper programs for a card game, not a game: they belong with the utilities.
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
# The libraries come from dpkg-shlibdeps; Qt's platform plugin is loaded at
# run time, so no link names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(MERVICK_BUILD_UI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
