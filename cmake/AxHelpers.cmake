# ax_add_library(NAME DIR [DEPENDS libs...])
# A shared library from every .cpp below DIR. Shared, so that plug-ins
# loaded with dlopen share the program's allocator and global state.
function(ax_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# ax_add_test_suite(NAME [DEPENDS libs...])
# One GoogleTest program from every .cpp in the calling folder.
function(ax_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest's header is most of the compile time of a test file; it is
  # parsed once per program.
  if(AX_TEST_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  target_compile_definitions(${name} PRIVATE
    AX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    AX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # Each test carries its program's name as a label, so that a run can
  # take one program's tests (ctest -L test_editor), still one per process.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "AX_TEST=1" LABELS ${name})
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
