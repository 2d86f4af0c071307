# Writes the header that names the commit a build is made from (zeros outside a checkout). Run at
# build time by src/CMakeLists.txt; the file is rewritten only when the commit changes, so a build
# after a new commit relinks the programs and an unchanged one rebuilds nothing.
#   cmake -DSOURCE_DIR=<checkout> -DOUT=<header> -P commit_header.cmake
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
if(NOT git_result EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
  set(commit "0000000000000000000000000000000000000000")
endif()
set(text "// Generated at build time from the checkout's HEAD.\n#pragma once\n#define QUARNEL_COMMIT \"${commit}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
