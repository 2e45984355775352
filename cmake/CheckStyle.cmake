# Run as a test (cmake -P): every host source passes clang-format with the
# checked-in .clang-format, and (with TIDY=ON) clang-tidy with the checked-in .clang-tidy.
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<build> [-DTIDY=ON] -P cmake/CheckStyle.cmake
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)

# One run over every file (a process per file took most of a minute); each unformatted file is named in its
# findings ("<file>:<line>:<column>: error: ...").
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE findings)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error:" places "${findings}")
  set(unformatted)
  foreach(place ${places})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
    list(APPEND unformatted ${file})
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  if(NOT unformatted)
    message(FATAL_ERROR "clang-format failed:\n${findings}")
  endif()
  list(JOIN unformatted "\n  " shown)
  message(FATAL_ERROR "Not formatted with .clang-format (run clang-format -i on them):\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "clang-format: ${count} files formatted")

if(TIDY)
  find_program(CLANG_TIDY NAMES clang-tidy-22 clang-tidy clang-tidy-14 REQUIRED)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  execute_process(COMMAND ${CLANG_TIDY} -p ${BUILD_DIR} --quiet ${sources}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "clang-tidy found problems (see above)")
  endif()
endif()
