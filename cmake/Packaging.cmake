# Installation layout and packages: the help file at its fixed path, the
# desktop entry and icon, the install test and the package settings.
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

# The programs and CardStat.Dat install themselves into the binary folder
# (app/, cli/, data/); here comes what lies around them.
if(MERVICK_BUILD_UI)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/mervick.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/mervick.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The install test lays the program out in a scratch folder and starts it.
if(MERVICK_BUILD_TESTS AND MERVICK_BUILD_UI AND TARGET mervick)
    if(_mervick_help_in_prefix)
        set(_mervick_help_expected "${_mervick_help_dest}/${_mervick_help_name}")
    else()
        set(_mervick_help_expected "")
    endif()
    add_test(NAME install_layout
             COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_COMMAND}
                     ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}
                     "${_mervick_help_expected}"
                     ${PROJECT_SOURCE_DIR}/data/selections/starter.txt)
    # It installs the whole build, so it waits for every other test's build
    # products and runs alone.
    set_tests_properties(install_layout PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
endif()

# Packages install where the build was configured, so that the help file's
# fixed path and the packaged file agree.
set(CPACK_PACKAGE_NAME "mervick")
set(CPACK_PACKAGE_VENDOR "The Mervick developers")
set(CPACK_PACKAGE_CONTACT "The Mervick developers <mervick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Random deck builder for the Zelvane card game")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Mervick developers <mervick@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
