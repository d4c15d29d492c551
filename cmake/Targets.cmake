# Helpers every folder uses to declare its targets.
#
#   gc_add_library(<name> SOURCES ... [DEPS ...])
#       static library gc_<name>, also linked whole into libgamecore.so
#   gc_add_test(<name> SOURCES ... [DEPS ...] [JVM] [GL] [THREADED] [TIMEOUT s])
#       GoogleTest executable; every test case is one CTest test
#   gc_add_fuzzer(<name> SOURCES ... [DEPS ...] [RUNS n] [CORPUS dir])
#       libFuzzer target (sanitised clang build only), run briefly by CTest
#   gc_add_benchmark(<name> SOURCES ... [DEPS ...])
#       Google Benchmark program in the optimised build

set(GC_ROOT ${CMAKE_SOURCE_DIR})
# The jar of the platform's Java stand-ins (built by platform/java).
set(GC_STANDINS_JAR ${CMAKE_BINARY_DIR}/java/gc_standins.jar)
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
  set(files "")
  foreach(lib IN LISTS libs)
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  # Every member of every folder library goes in (JNI entries and module openers are
  # reached only by name); the targets themselves bring their own dependencies.
  if(libs)
    target_link_libraries(gamecore PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive ${libs})
    add_dependencies(gamecore ${libs})
  endif()
  # Sanitiser runtimes come from the executable that loads the library.
  if(NOT GC_SANITIZE AND NOT GC_TSAN)
    target_link_options(gamecore PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(gamecore PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

function(gc_add_test name)
  cmake_parse_arguments(A "JVM;GL;THREADED" "TIMEOUT;ENV" "SOURCES;DEPS" ${ARGN})
  if(GC_TSAN AND NOT A_THREADED)
    return()
  endif()
  set(sources ${A_SOURCES})
  if(A_JVM)
    # The JVM uses SIGSEGV itself, and its own allocations are not ours to leak-check:
    # the sanitiser options for that are compiled into the test.
    list(APPEND sources ${GC_ROOT}/cmake/JvmSanitizerOptions.cpp)
  elseif(A_GL)
    list(APPEND sources ${GC_ROOT}/cmake/GlSanitizerOptions.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE gc_test_support ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # One label at most: the discovered tests' properties cannot carry lists.
  set(label "")
  if(A_THREADED)
    set(label threaded)
    set_property(GLOBAL APPEND PROPERTY GC_THREADED_TESTS ${name})
  elseif(A_JVM)
    set(label jvm)
  endif()
  set(properties TIMEOUT ${A_TIMEOUT})
  if(label)
    list(APPEND properties LABELS ${label})
  endif()
  if(A_ENV)
    list(APPEND properties ENVIRONMENT ${A_ENV})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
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
