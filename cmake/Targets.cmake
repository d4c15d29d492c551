# Helpers every folder uses to declare its targets.
#
#   gc_add_library(<name> SOURCES ... [DEPS ...])
#       static library gc_<name>, also linked whole into libgamecore.so
#   gc_add_test(<name> SOURCES ... [DEPS ...] [JVM] [THREADED] [TIMEOUT s])
#       GoogleTest executable; every test case is one CTest test
#   gc_add_fuzzer(<name> SOURCES ... [DEPS ...] [RUNS n] [CORPUS dir])
#       libFuzzer target (sanitised clang build only), run briefly by CTest
#   gc_add_benchmark(<name> SOURCES ... [DEPS ...])
#       Google Benchmark program in the optimised build

set(GC_ROOT ${CMAKE_SOURCE_DIR})
set_property(GLOBAL PROPERTY GC_LIBRARIES "")
set_property(GLOBAL PROPERTY GC_THREADED_TESTS "")

function(gc_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(gc_${name} STATIC ${A_SOURCES})
  target_include_directories(gc_${name} PUBLIC ${GC_ROOT})
  target_link_libraries(gc_${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY GC_LIBRARIES gc_${name})
endfunction()

# libgamecore.so: what the Java shell loads.
function(gc_add_shared_library)
  get_property(libs GLOBAL PROPERTY GC_LIBRARIES)
  add_library(gamecore SHARED ${GC_ROOT}/cmake/gamecore.cpp)
  if(libs)
    target_link_libraries(gamecore PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${libs}>")
  endif()
  target_link_options(gamecore PRIVATE -Wl,--no-undefined)
  set_target_properties(gamecore PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# Environment for tests that start a JVM: the JVM uses SIGSEGV itself, and its own
# allocations are not ours to leak-check.
set(GC_JVM_TEST_ENV
  "ASAN_OPTIONS=handle_segv=0:detect_leaks=0:allow_user_segv_handler=1:use_sigaltstack=0"
  "TSAN_OPTIONS=handle_segv=0"
)

function(gc_add_test name)
  cmake_parse_arguments(A "JVM;THREADED" "TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
  if(GC_TSAN AND NOT A_THREADED)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE gc_test_support ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "GC_SOURCE_DIR=${GC_ROOT}" "GC_BINARY_DIR=${CMAKE_BINARY_DIR}" ${A_ENV})
  if(A_JVM)
    list(APPEND env ${GC_JVM_TEST_ENV})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(labels "")
  if(A_THREADED)
    list(APPEND labels threaded)
    set_property(GLOBAL APPEND PROPERTY GC_THREADED_TESTS ${name})
  endif()
  if(A_JVM)
    list(APPEND labels jvm)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT} LABELS "${labels}")
endfunction()

function(gc_add_fuzzer name)
  cmake_parse_arguments(A "" "RUNS;CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT GC_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  set(args -runs=${A_RUNS} -max_len=65536 -timeout=10 -seed=1)
  if(A_CORPUS)
    # Work on a copy so the committed seeds stay as they are.
    set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -E env ${CMAKE_COMMAND} -DWORK=${work} -DSEEDS=${A_CORPUS}
              -DFUZZER=$<TARGET_FILE:${name}> "-DARGS=${args}" -P ${GC_ROOT}/cmake/RunFuzzer.cmake)
  else()
    add_test(NAME fuzz.${name} COMMAND ${name} ${args})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT "GC_SOURCE_DIR=${GC_ROOT}")
endfunction()

function(gc_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE GC_SOURCE_DIR="${GC_ROOT}" GC_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
