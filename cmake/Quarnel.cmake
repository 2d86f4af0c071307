# Helpers shared by every library's CMakeLists.

# Precompiled headers: the standard and fmt headers nearly every file includes, the ECS world and the
# app for the targets that link the app, and GoogleTest for the tests, parsed once per target instead
# of once per file. On by default with clang (the instrumented tree). g++ 12 inlines differently
# under a precompiled header and then reports -Warray-bounds inside std::string where the plain
# build does not, so the g++ tree builds without them by default. It compiles every library and test
# the instrumented tree gives a precompiled header, so a file that leaves out an include the
# precompiled set would supply still fails there. Targets of fewer sources than QUARNEL_PCH_MIN_SOURCES build faster without.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(quarnel_pch_default ON)
else()
  set(quarnel_pch_default OFF)
endif()
option(QUARNEL_PCH "Precompile the common headers of each library and test binary" ${quarnel_pch_default})
set(QUARNEL_PCH_MIN_SOURCES 4)
set(QUARNEL_PCH_COMMON <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <span> <string>
  <string_view> <unordered_map> <utility> <vector> <fmt/format.h>)
set(QUARNEL_PCH_ENGINE <engine/ecs/world.hpp> <engine/ecs/query.hpp> <engine/app/app.hpp>
  <engine/app/plugin.hpp>)
set(QUARNEL_PCH_TEST <gtest/gtest.h>)
# The targets that link the app, directly or through a library declared before them; engine_app's
# own sources count too.
set_property(GLOBAL PROPERTY QUARNEL_APP_TARGETS engine_app)

# quarnel_precompile(target kind sources deps): the precompiled headers of one library or test.
function(quarnel_precompile name kind sources deps)
  get_property(app_targets GLOBAL PROPERTY QUARNEL_APP_TARGETS)
  set(with_app OFF)
  foreach(dep ${name} ${deps})
    if(dep IN_LIST app_targets)
      set(with_app ON)
    endif()
  endforeach()
  if(with_app)
    set_property(GLOBAL APPEND PROPERTY QUARNEL_APP_TARGETS ${name})
  endif()
  list(LENGTH sources count)
  if(NOT QUARNEL_PCH OR count LESS QUARNEL_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers ${QUARNEL_PCH_COMMON})
  if(with_app)
    list(APPEND headers ${QUARNEL_PCH_ENGINE})
  endif()
  if(kind STREQUAL "test")
    list(APPEND headers ${QUARNEL_PCH_TEST})
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# quarnel_library(name SOURCES ... DEPS ...): a static library whose include root is libs/ (and the
# project root, for engine/ and tests/fixtures/).
function(quarnel_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${Q_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Q_DEPS} PRIVATE ${Q_PRIVATE_DEPS})
  if(QUARNEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUARNEL_UNITY_BATCH})
  endif()
  quarnel_app_compile_pool(${name} "${Q_DEPS}")
  quarnel_precompile(${name} library "${Q_SOURCES}" "${Q_DEPS}")
endfunction()

# The application's floors and what links them compile in the memory-sized pool (see
# QUARNEL_APP_COMPILE_JOBS); the result says whether the target is one of them.
function(quarnel_app_compile_pool name deps)
  set(app OFF)
  if(name MATCHES "^quarnel_app" OR deps MATCHES "(^|;)quarnel_app")
    set(app ON)
    set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE quarnel_app_compile)
  endif()
  set(quarnel_app_target ${app} PARENT_SCOPE)
endfunction()

# Mutation-test binaries whose readers do not yet keep what they build from one input within the
# allocation budget (tests/fixtures/alloc_budget.hpp): their cases over budget are tallied and
# printed at exit instead of failing. Remove a binary from this list once its readers are bounded.
set(QUARNEL_ALLOCATION_BUDGET_PENDING)

# Test binaries whose run alone would hold up the end of `ctest -j`: CTest runs each as this many
# GoogleTest shards (name_0, name_1, ...), every shard a separate test over every N-th case.
# The assets' mutation tests take 44 s under the sanitizers (one of them 20 s), most of the instrumented
# tree's run.
set(QUARNEL_TEST_SHARDS quarnel_world_tests=4 quarnel_app_tests=4 quarnel_app_interface_tests=2 quarnel_app_game_tests=2
  quarnel_app_launch_tests=2 quarnel_assets_tests=3)

# Test binaries that hold the longest runs (a shard's seconds on an idle machine, roughly): CTest
# starts the costliest tests first, so that a long one does not begin last and hold up the end of
# `ctest -j`. A fresh tree has no timings of its own to order by.
set(QUARNEL_TEST_COSTS quarnel_app_game_tests=300 quarnel_app_tests=200 quarnel_app_launch_tests=150
  quarnel_app_road_tests=80 quarnel_assets_tests=20)

# Test binaries compile in unity batches as the libraries do (with QUARNEL_UNITY): every test source
# includes GoogleTest and most include the engine's and the app's headers, whose parsing costs more
# than the tests themselves, so a batch parses them once for all its files. Their batches are
# QUARNEL_UNITY_TEST_BATCH sources, a size of their own: test sources are short beside their headers.
# The same rule holds as in a library: no two test files of one binary may give different things one
# name in one namespace, anonymous ones included, and a file that pulls a namespace in
# (`using namespace`) does so inside a namespace of its own, or the files batched after it see that
# namespace too. A source with a compile property of its own (definitions, include folders, options)
# builds on its own, as CMake leaves it out of the batches; its tests then register after the
# batches', so no test may rely on the state an earlier test of its binary leaves behind.
# A test binary over the application's floors batches fewer: its sources instantiate much of the
# floors' templates each, and a batch of 16 of them takes 2.4 GB to compile (8: 1.5 GB).
option(QUARNEL_UNITY_TESTS "Compile each test binary's sources in batches (with QUARNEL_UNITY)" ON)
set(QUARNEL_UNITY_TEST_BATCH 16 CACHE STRING "Sources per unity batch of a test binary")
set(QUARNEL_UNITY_APP_TEST_BATCH 8 CACHE STRING "Sources per unity batch of a test binary over the application's floors")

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
  quarnel_app_compile_pool(${name} "${Q_DEPS}")
  if(QUARNEL_UNITY AND QUARNEL_UNITY_TESTS)
    set(batch ${QUARNEL_UNITY_TEST_BATCH})
    if(quarnel_app_target)
      set(batch ${QUARNEL_UNITY_APP_TEST_BATCH})
    endif()
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  if(QUARNEL_SANITIZE OR QUARNEL_FUZZ)
    # The test sources unoptimised: with the sanitizers they compile in about 0.7 of the time of -O1,
    # and the time the tests run is spent in the libraries.
    target_compile_options(${name} PRIVATE -O0)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The test sources at -Og: g++ compiles them in about 0.7 of the time of -O2, faster than at -O0
    # or -O1 (and -O1 reports a false -Wmaybe-uninitialized in a moved std::optional of a
    # shared_ptr). The tests spend their time in the libraries, which keep the build type's level.
    # A Debug build keeps its -O0.
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  endif()
  if("mutation" IN_LIST Q_LABELS)
    target_link_libraries(${name} PRIVATE quarnel_alloc_budget)
    if(name IN_LIST QUARNEL_ALLOCATION_BUDGET_PENDING)
      target_compile_definitions(${name} PRIVATE QUARNEL_ALLOCATION_BUDGET_PENDING=1)
    endif()
  endif()
  quarnel_precompile(${name} test "${Q_SOURCES}" "${Q_DEPS}")
  set(environment "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  set(shards 1)
  foreach(entry ${QUARNEL_TEST_SHARDS})
    if(entry MATCHES "^${name}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}_${index} COMMAND ${name})
      set_tests_properties(${name}_${index} PROPERTIES LABELS "${Q_LABELS}"
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${Q_LABELS}" ENVIRONMENT "${environment}")
  endif()
  # A GPU suite drives whole clients with render threads of their own: each counts as two of ctest's
  # jobs, so a full machine still gives their frames time.
  if("gpu" IN_LIST Q_LABELS)
    if(shards GREATER 1)
      foreach(index RANGE ${last})
        set_tests_properties(${name}_${index} PROPERTIES PROCESSORS 2)
      endforeach()
    else()
      set_tests_properties(${name} PROPERTIES PROCESSORS 2)
    endif()
  endif()
  foreach(entry ${QUARNEL_TEST_COSTS})
    if(entry MATCHES "^${name}=([0-9]+)$")
      if(shards GREATER 1)
        foreach(index RANGE ${last})
          set_tests_properties(${name}_${index} PROPERTIES COST ${CMAKE_MATCH_1})
        endforeach()
      else()
        set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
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

# quarnel_lua_benches(DEPS ...): one Google Benchmark program per *_bench.cpp of the calling folder,
# each linked with the given libraries and Lua 5.1 (built as C++).
function(quarnel_lua_benches)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1-c++)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(src ${benches})
    get_filename_component(bench_name ${src} NAME_WE)
    quarnel_bench(${bench_name} SOURCES ${src} DEPS ${Q_DEPS} PkgConfig::LUA51)
  endforeach()
endfunction()
