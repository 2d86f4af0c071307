# Helpers shared by every library's CMakeLists.

# quarnel_library(name SOURCES ... DEPS ...): a static library whose include root is libs/ (and the
# project root, for engine/ and tests/fixtures/).
function(quarnel_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${Q_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Q_DEPS} PRIVATE ${Q_PRIVATE_DEPS})
endfunction()

# Mutation-test binaries whose readers do not yet keep what they build from one input within the
# allocation budget (tests/fixtures/alloc_budget.hpp): their cases over budget are tallied and
# printed at exit instead of failing. Remove a binary from this list once its readers are bounded.
set(QUARNEL_ALLOCATION_BUDGET_PENDING)

# quarnel_test(name SOURCES ... DEPS ... [LABELS ...]): one GoogleTest binary registered with CTest.
# In an instrumented build (QUARNEL_SANITIZE or QUARNEL_FUZZ) only tests labelled "mutation" are
# built. Mutation tests link the counting allocator of the allocation budget.
function(quarnel_test name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if((QUARNEL_SANITIZE OR QUARNEL_FUZZ) AND NOT "mutation" IN_LIST Q_LABELS)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if("mutation" IN_LIST Q_LABELS)
    target_link_libraries(${name} PRIVATE quarnel_alloc_budget)
    if(name IN_LIST QUARNEL_ALLOCATION_BUDGET_PENDING)
      target_compile_definitions(${name} PRIVATE QUARNEL_ALLOCATION_BUDGET_PENDING=1)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${Q_LABELS}"
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  add_dependencies(quarnel_all_tests ${name})
endfunction()

# quarnel_fuzz(name SOURCES ... DEPS ...): a libFuzzer target (only in a QUARNEL_FUZZ build), run for
# a few seconds by `make fuzz` over its seed corpus folder tests/fuzz/corpus/<name> when present.
function(quarnel_fuzz name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QUARNEL_FUZZ)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${Q_DEPS} -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(quarnel_fuzz_all ${name})
endfunction()

# quarnel_bench(name SOURCES ... DEPS ...): a Google Benchmark program under bench/.
function(quarnel_bench name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QUARNEL_BENCH OR QUARNEL_SANITIZE OR QUARNEL_FUZZ)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} benchmark::benchmark)
endfunction()
