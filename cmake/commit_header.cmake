# Writes the header that names the commit a build is made from and the commit's date (in UTC), for
# the build record; outside a checkout the commit is empty (the build record then reads "unknown commit")
# and the date is the day of the build. Run
# at build time by src/CMakeLists.txt; the file is rewritten only when its text changes, so a build
# after a new commit relinks the programs and an unchanged one rebuilds nothing.
#   cmake -DSOURCE_DIR=<checkout> -DOUT=<header> -P commit_header.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
    git log -1 --no-show-signature --format=%H\ %cd --date=format-local:%Y-%m-%d HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
if(git_result EQUAL 0 AND head MATCHES "^([0-9a-f]+) ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  set(commit "${CMAKE_MATCH_1}")
  set(date "${CMAKE_MATCH_2}")
else()
  set(commit "")
  string(TIMESTAMP date "%Y-%m-%d" UTC)
endif()
set(text "// Generated at build time from the checkout's HEAD.\n#pragma once\n#define QUARNEL_COMMIT \"${commit}\"\n#define QUARNEL_COMMIT_DATE \"${date}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
