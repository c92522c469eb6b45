# What a Windows folder holds besides the programs, DLLs and CardStat.Dat
# (installed by their own folders and cmake/Windows.cmake): the help file
# beside the programs. scripts/build-windows.sh zips the installed folder and
# wraps it in an NSIS installer.
install(FILES ${PROJECT_SOURCE_DIR}/help/Mervick.hlp DESTINATION .)
