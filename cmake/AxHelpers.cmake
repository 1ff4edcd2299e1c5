# ax_add_library(NAME DIR [DEPENDS libs...])
# A shared library from every .cpp below DIR. Shared, so that plug-ins
# loaded with dlopen share the program's allocator and global state.
function(ax_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# What CTest runs as one test of a GoogleTest program: each test suite
# (its tests one after the other in one process: the program's start, with
# the toolkit, fonts and plug-ins, is much of a short test's time under the
# sanitizers) or each test (a process per test).
set(AX_CTEST_UNIT suite CACHE STRING "What CTest runs as one test: suite or test")
set_property(CACHE AX_CTEST_UNIT PROPERTY STRINGS suite test)
if(NOT AX_CTEST_UNIT MATCHES "^(suite|test)$")
  message(FATAL_ERROR "AX_CTEST_UNIT is suite or test, not ${AX_CTEST_UNIT}")
endif()

# ax_discover_suites(TARGET): after each link, one CTest test per test suite
# of the program, named PROGRAM:SUITE and labelled with the program's name
# (ctest -L test_editor takes one program's suites), run in the program's
# build folder.
function(ax_discover_suites target)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D LABEL=${target} -D OUTPUT=${tests_file} -P ${CMAKE_SOURCE_DIR}/cmake/AxSuiteTests.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n  include(\"${tests_file}\")\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# ax_add_test_suite(NAME [DEPENDS libs...])
# One GoogleTest program from every .cpp in the calling folder.
function(ax_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Every test leaves the language of the process as it found it: a
  # listener checks it after each test (tests/support/process_state.h).
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/process_state.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest's header is most of the compile time of a test file; it is
  # parsed once per program.
  if(AX_TEST_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  target_compile_definitions(${name} PRIVATE
    AX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    AX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  if(AX_CTEST_UNIT STREQUAL "test")
    # Each test carries its program's name as a label, so that a run can
    # take one program's tests (ctest -L test_editor).
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "AX_TEST=1" LABELS ${name})
  else()
    ax_discover_suites(${name})
  endif()
endfunction()

# ax_add_plugin(NAME SOURCES files... [DEPENDS libs...])
# A plug-in library NAME.so in bin/plugins, the "plugins" folder beside the
# program, where the plug-in search finds it without installing.
function(ax_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins)
endfunction()

# ax_strict_casts(targets...)
# C-style casts warn (and fail with AX_WERROR) in the targets named: their
# folders use named casts throughout. Per target, so that folders not yet
# converted still build.
function(ax_strict_casts)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -Wold-style-cast)
  endforeach()
endfunction()

# The numeric libraries and the drawing hot paths are optimised fully
# outside debug builds, whatever the build type asks for. -O3 adds
# vectorising and unrolling only: with -ffp-contract=off and without
# -ffast-math the results stay bit for bit those of -O2. The debug builds
# (the sanitizers' test builds) keep their own level: under the sanitizers
# -O3 doubles the compile time of these libraries, saves less than that on
# their tests and leaves a debugger no variables; -DAX_HOT_OPTIONS=-O3
# takes it anyway.
set(AX_HOT_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>" CACHE STRING
    "Compile options of the numeric libraries and the drawing hot paths")

# ax_optimize_hot(targets...): every source of the targets.
function(ax_optimize_hot)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${AX_HOT_OPTIONS})
  endforeach()
endfunction()

# ax_optimize_hot_sources(files...): the files named, in the calling folder.
function(ax_optimize_hot_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${AX_HOT_OPTIONS})
endfunction()

# Unity builds (-DCMAKE_UNITY_BUILD=ON, as tools/test builds): the files of
# a target compile in the groups that cmake/unity-groups.cmake names
# (written by tools/unity-groups, so that no two files of a group define a
# file-local name alike); every other file compiles alone, as without.
# ax_unity_groups() applies them to every target of the tree.
function(ax_unity_group target group)
  if(TARGET ${target})
    list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
  endif()
endfunction()

function(ax_unity_group_mode directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    ax_unity_group_mode(${subdirectory})
  endforeach()
endfunction()

function(ax_unity_groups)
  if(CMAKE_UNITY_BUILD)
    ax_unity_group_mode(${CMAKE_SOURCE_DIR})
    include(${CMAKE_SOURCE_DIR}/cmake/unity-groups.cmake)
  endif()
endfunction()
