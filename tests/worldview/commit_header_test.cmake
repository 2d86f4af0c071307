# The build record's commit header (cmake/commit_header.cmake): in a checkout it names HEAD and the
# day HEAD was committed, counted in UTC; outside one, an empty commit and the day of the build.
#   cmake -DSCRIPT=<commit_header.cmake> -DWORK=<scratch folder> -P commit_header_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/checkout ${WORK}/plain)
# The scratch folder may lie inside the project's own checkout: git looks no further up than it.
set(ENV{GIT_CEILING_DIRECTORIES} ${WORK})

function(git)
  execute_process(COMMAND git -c user.name=t -c user.email=t@t -c commit.gpgsign=false ${ARGN}
    WORKING_DIRECTORY ${WORK}/checkout RESULT_VARIABLE status OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

function(expect_header source commit date)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DOUT=${WORK}/header.hpp -P ${SCRIPT}
    RESULT_VARIABLE status)
  file(READ ${WORK}/header.hpp text)
  if(NOT status EQUAL 0 OR NOT text MATCHES "#define QUARNEL_COMMIT \"${commit}\"\n"
     OR NOT text MATCHES "#define QUARNEL_COMMIT_DATE \"${date}\"\n")
    message(FATAL_ERROR "from ${source} wanted commit ${commit} of ${date}, got:\n${text}")
  endif()
endfunction()

git(init -q)
# Late in the evening five hours west of UTC: already the next day in UTC.
set(ENV{GIT_COMMITTER_DATE} "2025-03-09T23:30:00-05:00")
set(ENV{GIT_AUTHOR_DATE} "2025-03-01T12:00:00+00:00")
git(commit -q --allow-empty -m first)
git(rev-parse HEAD)
expect_header(${WORK}/checkout ${git_out} 2025-03-10)

# A new commit moves both.
set(ENV{GIT_COMMITTER_DATE} "2026-01-02T08:00:00+00:00")
git(commit -q --allow-empty -m second)
git(rev-parse HEAD)
expect_header(${WORK}/checkout ${git_out} 2026-01-02)

string(TIMESTAMP today "%Y-%m-%d" UTC)
expect_header(${WORK}/plain "" ${today})
file(REMOVE_RECURSE ${WORK})
