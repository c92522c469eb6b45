# The Windows build, cross-compiled on Debian with MinGW-w64 against the Qt
# that scripts/prepare-windows-qt.sh prepares, its programs run under Wine.
# Included from the top-level file before any target exists, only when
# cross-compiling for Windows.

# Everything a shipped folder holds lies in its top folder, as Windows
# programs find their DLLs and data beside themselves. Set before anything
# (Qt's packages too) includes GNUInstallDirs.
set(CMAKE_INSTALL_BINDIR "." CACHE PATH "Where the programs go in the installed folder" FORCE)
set(MERVICK_INSTALL_PROGRAM_DIR "." CACHE STRING "Where the programs go in the installed folder"
    FORCE)

# The programs' icons, version information and manifests are resource scripts
# (cmake/WindowsPackaging.cmake), compiled by the toolchain's windres.
enable_language(RC)

# --- Running what the build makes ---------------------------------------------
# Every program the build runs (the card data writer, test discovery, the
# tests) goes through one Wine wrapper: one Wine prefix per build folder,
# created on first use, and the environment Qt needs under Wine. Wine's home
# lies in the build folder too: a new prefix links Documents, Desktop and
# Downloads into the home, and Wine, fontconfig and Qt keep caches there.
set(MERVICK_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix"
    CACHE PATH "Wine prefix the built programs and tests run in (made on first use)")
set(MERVICK_WINE_HOME "${CMAKE_BINARY_DIR}/wine-home"
    CACHE PATH "The home folder of every program run under Wine")
find_program(MERVICK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MERVICK_WINE64 NAMES wine64 REQUIRED)
# The offscreen platform the window tests use reads fonts from one folder:
# the window's own face (Liberation Sans) and Qt's fallback (DejaVu).
set(MERVICK_TEST_FONT_DIR ${CMAKE_BINARY_DIR}/test-fonts)
file(GLOB _mervick_fonts /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf
     /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
file(MAKE_DIRECTORY ${MERVICK_TEST_FONT_DIR})
foreach(font IN LISTS _mervick_fonts)
    cmake_path(GET font FILENAME _name)
    file(CREATE_LINK ${font} ${MERVICK_TEST_FONT_DIR}/${_name} SYMBOLIC)
endforeach()
string(REPLACE "/" "\\" MERVICK_TEST_FONT_DIR_WINE "Z:${MERVICK_TEST_FONT_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# --- Libraries from Debian's host packages -------------------------------------
# CLI11 and nlohmann-json are header-only: their Debian headers serve the
# cross compiler too. Only their own folders are put on its include path (all
# of /usr/include would hide MinGW's C library behind glibc's), and
# find_package() is pointed at them through its redirect folder.
set(_mervick_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_mervick_host_headers})
foreach(folder CLI nlohmann)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps.sh")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${_mervick_host_headers}/${folder} SYMBOLIC)
endforeach()
# Debian's own version files answer the version checks.
function(_mervick_redirect_package name debian_folder target)
    string(TOLOWER ${name} lower)
    file(GLOB version_file /usr/share/cmake/${debian_folder}/*ConfigVersion.cmake)
    if(NOT version_file)
        message(FATAL_ERROR "No CMake package of ${name} in /usr/share/cmake/${debian_folder}")
    endif()
    file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config.cmake
         "if(NOT TARGET ${target})\n"
         "    add_library(${target} INTERFACE IMPORTED)\n"
         "    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES\n"
         "                          \"${_mervick_host_headers}\")\n"
         "endif()\n")
    file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config-version.cmake
         "include(\"${version_file}\")\n")
endfunction()
_mervick_redirect_package(CLI11 CLI11 CLI11::CLI11)
_mervick_redirect_package(nlohmann_json nlohmann_json nlohmann_json::nlohmann_json)

# GoogleTest is built from Debian's source package with the cross compiler.
if(MERVICK_BUILD_TESTS)
    set(MERVICK_GOOGLETEST_SOURCE /usr/src/googletest
        CACHE PATH "GoogleTest source tree (Debian package googletest)")
    if(NOT EXISTS ${MERVICK_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest source in ${MERVICK_GOOGLETEST_SOURCE}: "
                            "install the Debian package googletest")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${MERVICK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                     SYSTEM)
    # Its targets carry the GTest:: names find_package(GTest) would give.
    file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
         "# Built in this tree from ${MERVICK_GOOGLETEST_SOURCE}.\n")
endif()

# --- The folder every program runs from ---------------------------------------
# bin/ holds what Windows loads beside a program: the MinGW runtime, Qt's
# DLLs and its platform and style plugins. Tests then run from the build
# folder as the shipped programs run from theirs.
set(MERVICK_WINDOWS_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_dll}" OR NOT EXISTS "${_dll}")
        message(FATAL_ERROR "The MinGW runtime ${dll} was not found by ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND MERVICK_WINDOWS_RUNTIME_DLLS "${_dll}")
endforeach()
file(COPY ${MERVICK_WINDOWS_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
install(FILES ${MERVICK_WINDOWS_RUNTIME_DLLS} DESTINATION .)

if(MERVICK_BUILD_UI)
    find_package(Qt6 REQUIRED COMPONENTS Core)
    set(_qt ${QT6_INSTALL_PREFIX})
    set(_qt_dlls ${_qt}/bin/Qt6Core.dll ${_qt}/bin/Qt6Gui.dll ${_qt}/bin/Qt6Widgets.dll)
    file(COPY ${_qt_dlls} ${_qt}/bin/Qt6Test.dll DESTINATION ${CMAKE_BINARY_DIR}/bin)
    install(FILES ${_qt_dlls} DESTINATION .)
    foreach(plugins platforms styles)
        file(COPY ${_qt}/plugins/${plugins} DESTINATION ${CMAKE_BINARY_DIR}/bin)
    endforeach()
    # Shipped: the Windows platform and its native style; offscreen and
    # minimal serve the tests only.
    install(FILES ${_qt}/plugins/platforms/qwindows.dll DESTINATION platforms)
    install(DIRECTORY ${_qt}/plugins/styles DESTINATION .)
endif()

# The help file is looked up beside the program (app/ puts it there in the
# build tree, WindowsPackaging.cmake in the installed folder).
set(MERVICK_HELP_FILE "Mervick.hlp" CACHE FILEPATH
    "Help file the program opens; a relative path is taken from the program's folder")
