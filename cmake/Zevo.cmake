# Helpers that give every deliverable its place in the installation folder.
#
#   zevo_shared_library(NAME SOURCES ... [LINKS ...])   libNAME.so in bin/
#   zevo_module(NAME [DIR sub] SOURCES ... [LINKS ...]) NAME.so in bin/ or bin/<sub>/, loaded by dlopen
#   zevo_program(NAME SOURCES ... [LINKS ...])          program in bin/
#   zevo_test(NAME SOURCES ... [LINKS ...] [SANITIZE] [TEMP_INSTALL] [LABELS ...] [DEPENDS ...])
#                                                       (SANITIZE: built and run by the sanitizer build only)
#   zevo_fuzzer(NAME SOURCES ... [LINKS ...])           libFuzzer target; the sanitizer build runs its seeds
#                                                       as a test (with ZEVO_FUZZ: built by target zevo_fuzzers)
#   zevo_benchmark(NAME SOURCES ... [LINKS ...] [DEPENDS ...] [BRIEF args...] [BRIEF_TIMEOUT s]
#                  [NET_NAMESPACES] [NOT_BRIEF reason])
#                                                       program in build/bench/; the test NAME_brief
#                                                       (label benchmark) runs it with the BRIEF
#                                                       arguments for a short run (NET_NAMESPACES:
#                                                       it makes network namespaces, and exits 77,
#                                                       skipped, where this user may make none)
# DEPENDS names what the program loads or reads at run time (modules, programs,
# pictures): it is built before the program.
#
# Symbols are hidden by default: every library carries its own copy of the
# common helpers, and only what is marked ZEVO_EXPORT leaves a library.

set(ZEVO_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
# The files of resources/ as the build ships them, never run from: what a
# temporary installation starts from (tests/support/temporary_installation.sh).
set(ZEVO_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)
set(ZEVO_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set(ZEVO_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
file(MAKE_DIRECTORY ${ZEVO_BIN_DIR}/log)
# Tests and benchmarks write their pictures and logs to ZEVO_ARTIFACT_DIR, a
# folder the run names (the environment variable of that name), never into the
# build: tests/support/ArtifactDir.h, included in front of each of their sources.
set(_ZEVO_ARTIFACT_FLAGS $<$<COMPILE_LANGUAGE:CXX>:-include ${CMAKE_SOURCE_DIR}/tests/support/ArtifactDir.h>)
function(_zevo_artifact_dir target)
  target_compile_options(${target} PRIVATE ${_ZEVO_ARTIFACT_FLAGS})
  target_compile_definitions(${target} PRIVATE "ZEVO_ARTIFACT_DIR=ZevoArtifactDir()")
endfunction()

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(ZEVO_SANITIZE)
  # -O0: ASan and UBSan see every access (none is optimised away), and this
  # build, the largest of the test command, compiles faster than at -O1.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O0 -g1")
  # A float from outside cast to an int past its range must show here too:
  # named, since GCC's "undefined" leaves float-cast-overflow out (the test
  # command builds this with clang, whose "undefined" has it).
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_custom_target(zevo_sanitized)
endif()

# The fuzz build: clang, every library instrumented for coverage and the
# sanitizers, so libFuzzer sees into the project's own code. Only the fuzz
# targets and what they link are meant to be built here (target zevo_fuzzers).
if(ZEVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZEVO_FUZZ needs clang: configure a separate build folder with "
                        "CC=clang CXX=clang++ (scripts/fuzz.sh does)")
  endif()
  # -O1, as libFuzzer's own examples build: it compiles faster than -O2 and
  # still runs fast enough to explore.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(zevo_fuzzers)
endif()

# The main build compiles a test's own code at -Og, which keeps the warnings
# that need data-flow analysis and takes a third less time than -O2 (test code
# was half of the build); what the tests exercise stays at -O2. The sanitizer
# build compiles everything at -O0.
if(NOT ZEVO_SANITIZE)
  set(ZEVO_TEST_COMPILE_OPTIONS -Og)
endif()

# A library must resolve every symbol itself, except under the sanitizers:
# clang leaves their run-time to the program, so a library's references to it
# stay open until the program loads it.
function(_zevo_require_defined target)
  if(NOT ZEVO_SANITIZE AND NOT ZEVO_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(_zevo_place target subdir)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${ZEVO_BIN_DIR}/${subdir}
    RUNTIME_OUTPUT_DIRECTORY ${ZEVO_BIN_DIR}/${subdir}
    BUILD_RPATH "$ORIGIN;${ZEVO_BIN_DIR}"
    INSTALL_RPATH "$ORIGIN")
endfunction()

function(zevo_shared_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  _zevo_require_defined(${name})
  _zevo_place(${name} "")
endfunction()

function(zevo_module name)
  cmake_parse_arguments(A "" "DIR" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  _zevo_require_defined(${name})
  set_target_properties(${name} PROPERTIES PREFIX "")
  _zevo_place(${name} "${A_DIR}")
  if(A_DIR)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN;$ORIGIN/..;${ZEVO_BIN_DIR}")
  endif()
endfunction()

# A client table's plug-in module: its entry point over the table's view
# library, the version stamp the host checks at load, and what it shows at run
# time (the shipped resources, and DEPENDS).
function(zevo_table_module name)
  cmake_parse_arguments(A "" "VIEW" "DEPENDS" ${ARGN})
  zevo_module(${name} SOURCES ZCreateClientTable.cpp LINKS ${A_VIEW} ZevoPluginVersion)
  add_dependencies(${name} ZevoResources ${A_DEPENDS})
endfunction()

function(zevo_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  _zevo_place(${name} "")
endfunction()

function(zevo_test name)
  cmake_parse_arguments(A "SANITIZE;TEMP_INSTALL" "TIMEOUT" "SOURCES;LINKS;LABELS;DEPENDS" ${ARGN})
  # Each test program is built in one build only: a SANITIZE test in the
  # sanitizer build, every other one in the main build (building and running
  # the sanitizer tests twice cost a quarter of the main build).
  if(ZEVO_FUZZ OR (ZEVO_SANITIZE AND NOT A_SANITIZE) OR (A_SANITIZE AND NOT ZEVO_SANITIZE))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main Threads::Threads)
  # What the test loads or reads at run time (modules, programs, pictures) is built before it.
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  target_compile_definitions(${name} PRIVATE
    ZEVO_BIN_DIR="${ZEVO_BIN_DIR}"
    ZEVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  _zevo_artifact_dir(${name})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ZEVO_TEST_DIR}
    BUILD_RPATH "${ZEVO_BIN_DIR}")
  target_compile_options(${name} PRIVATE ${ZEVO_TEST_COMPILE_OPTIONS})
  if(A_TEMP_INSTALL)
    # A test that writes what the installation keeps (settings, favourites,
    # records) runs in a temporary copy of the installation folder.
    add_test(NAME ${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/temp_install.sh ${ZEVO_BIN_DIR} $<TARGET_FILE:${name}>)
    # It starts from the shipped settings.
    add_dependencies(${name} ZevoResources)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(labels ${A_LABELS})
  if(A_SANITIZE)
    list(APPEND labels sanitize)
  endif()
  # A program whose every test cannot run here (tests/support/peers/NamespaceRightsEnvironment.h)
  # shows as skipped, not as passed.
  set(environment "QT_QPA_PLATFORM=offscreen;ZEVO_BIN_DIR=${ZEVO_BIN_DIR}")
  if(ZEVO_SANITIZE)
    # LeakSanitizer's exit check (clang 14 with Debian's glibc) crashes on the
    # dynamic thread-local entry that an unloaded plug-in leaves in the main
    # thread ("Tracer caught signal 11"). Without following __tls_get_addr it
    # does not scan dynamic thread-local blocks: memory held only there would
    # be reported as leaked, so no leak is hidden by this.
    list(APPEND environment "ASAN_OPTIONS=intercept_tls_get_addr=0")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${environment}"
    SKIP_REGULAR_EXPRESSION "all tests of this program skipped: ")
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(ZEVO_SANITIZE)
    add_dependencies(zevo_sanitized ${name})
  endif()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With ZEVO_FUZZ (clang) it links
# libFuzzer and scripts/fuzz.sh runs it; otherwise it links a small driver that
# feeds every file of its seed folder (fuzzers/seeds/NAME/) and every prefix of
# each, and runs as a test.
function(zevo_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  # Like a SANITIZE test, the seed run is built in the sanitizer build only.
  if(NOT ZEVO_FUZZ AND NOT ZEVO_SANITIZE)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers
    BUILD_RPATH "${ZEVO_BIN_DIR}")
  if(ZEVO_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(zevo_fuzzers ${name})
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzzers/seed_driver.cpp)
    add_test(NAME ${name} COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzzers/seeds/${name})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz;sanitize" TIMEOUT 300)
    add_dependencies(zevo_sanitized ${name})
  endif()
endfunction()

function(zevo_benchmark name)
  cmake_parse_arguments(A "NET_NAMESPACES" "BRIEF_TIMEOUT;NOT_BRIEF" "SOURCES;LINKS;DEPENDS;BRIEF" ${ARGN})
  if(ZEVO_SANITIZE OR ZEVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS} Threads::Threads)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ZEVO_BENCH_DIR}
    BUILD_RPATH "${ZEVO_BIN_DIR}")
  target_compile_definitions(${name} PRIVATE ZEVO_BIN_DIR="${ZEVO_BIN_DIR}" ZEVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  _zevo_artifact_dir(${name})
  # A benchmark runs among the tests briefly (the BRIEF arguments): it prints
  # its figures beside its reference and fails when it could not measure, so
  # one that can no longer run is seen. The figures of a brief run mean little.
  if(A_NOT_BRIEF)
    return()
  endif()
  if(NOT A_BRIEF_TIMEOUT)
    set(A_BRIEF_TIMEOUT 120)
  endif()
  # It runs from a temporary installation, as a TEMP_INSTALL test does: the
  # logs the libraries keep beside the program land there, not in build/bench.
  set(run bash ${CMAKE_SOURCE_DIR}/tests/support/temp_install.sh ${ZEVO_BIN_DIR} $<TARGET_FILE:${name}> ${A_BRIEF})
  add_dependencies(${name} ZevoResources)
  add_test(NAME ${name}_brief COMMAND ${run})
  if(A_NET_NAMESPACES)
    # Without root or a user namespace of its own it can make none (tests/support/peers/NamespaceRights.h).
    set_tests_properties(${name}_brief PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  set_tests_properties(${name}_brief PROPERTIES LABELS benchmark TIMEOUT ${A_BRIEF_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEVO_BIN_DIR=${ZEVO_BIN_DIR}")
endfunction()
