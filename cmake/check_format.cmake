# Fails when a C++ file of the tree is not as clang-format (with the
# .clang-format at the top) would write it. CTest runs it as `clang_format`:
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<tree> -P cmake/check_format.cmake
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found; scripts/install-deps.sh installs it")
endif()

set(files "")
foreach(folder app bench cli core fuzz tests tools ui)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no C++ file found below ${SOURCE_DIR}")
endif()
list(SORT files)

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the files above differ from clang-format's layout: run clang-format -i")
endif()
message(STATUS "${count} files as clang-format writes them")
