# Shared compile settings and the helpers every subsystem uses to declare
# its library, its tests and its benchmarks.

function(trivanta_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 reports std::string concatenation as overlapping memcpy when
  # optimising (GCC bug 105329), a false alarm.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TRIVANTA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TRIVANTA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# trivanta_library(<subsystem> SOURCES ... [DEPS ...])
# Builds the static library trivanta_<subsystem>; headers are included as
# "<subsystem>/<file>.h" from src/.
function(trivanta_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A subsystem not yet filled in still takes its place in the link order.
    add_library(trivanta_${name} INTERFACE)
    target_include_directories(trivanta_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(trivanta_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(trivanta_${name} STATIC ${ARG_SOURCES})
  target_include_directories(trivanta_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(trivanta_${name} PUBLIC ${ARG_DEPS})
  trivanta_apply_flags(trivanta_${name})
  if(TRIVANTA_SANITIZE)
    target_link_options(trivanta_${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# trivanta_test(<name> SOURCES ... DEPS ...)
# One GoogleTest program per subsystem; every test case becomes a CTest test.
function(trivanta_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} trivanta_test_support GTest::gmock)
  trivanta_apply_flags(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "TRIVANTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
