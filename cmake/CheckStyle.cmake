# Run as a test (cmake -P): every host source passes clang-format with the
# checked-in .clang-format, and (with TIDY=ON) clang-tidy with the checked-in .clang-tidy.
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<build> [-DTIDY=ON] -P cmake/CheckStyle.cmake
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)

set(unformatted)
foreach(file ${sources})
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${file}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND unformatted ${file})
  endif()
endforeach()
if(unformatted)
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
