# Warnings stop the build only where the project decides (its presets and CI): a
# packager's compiler, flags or optimisation level may warn where ours does not.
option(QUENDA_WERROR "Treat compiler warnings as errors" OFF)

# Common settings for every target built from our own sources.
function(quenda_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${QUENDA_WERROR}>:-Werror>
    -Wno-missing-field-initializers
    # GCC 12 reports false positives inside libstdc++'s string and algorithm code at -O2.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread>)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Debian's hardening for what the package ships, in optimised builds: fortified
  # library calls, a strong stack protector, relocations read-only and bound at start.
  # Tests, benchmarks and the sanitizers' builds go without (fortification wants
  # optimisation and gets in the sanitizers' way).
  file(RELATIVE_PATH _where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT QUENDA_SANITIZE AND NOT _where MATCHES "^(tests|bench|fuzz)(/|$)")
    set(_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    target_compile_options(${target} PRIVATE $<${_optimised}:-U_FORTIFY_SOURCE>
                           $<${_optimised}:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
endfunction()

# The maintainer the package names unless the build says otherwise: Debian's own
# DEBFULLNAME and DEBEMAIL when they are set.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(QUENDA_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  # A placeholder under the reserved top-level domain "invalid": plainly no address.
  set(QUENDA_DEFAULT_MAINTAINER "QUENDA developers <quenda@maintainer.invalid>")
endif()

if(QUENDA_SANITIZE)
  string(REPLACE ";" "," _san "${QUENDA_SANITIZE}")
  # Line tables are enough for the sanitizers' reports and keep these builds quick.
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${_san})
endif()

# Test binaries to build and register; empty = all. A build that exists for one kind of
# check (the thread sanitizer's) names the binaries where threads meet.
set(QUENDA_TESTS "" CACHE STRING "Test binaries to build and register (empty = all)")

# One GoogleTest binary per folder, registered with CTest.
function(quenda_test name)
  if(QUENDA_TESTS AND NOT name IN_LIST QUENDA_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  else()
    add_executable(${name} ${ARGN})
  endif()
  quenda_target(${name})
  # A test binary's files share the heavy test headers: compiling them as one unit is
  # much cheaper.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT QUENDA_TESTS OR name IN_LIST QUENDA_TESTS)
    # A case that hangs fails after five minutes instead of holding the run for CTest's
    # default of 25. Parameterised cases are named by their generators in words; the
    # parameter's printed bytes would only make the names unreadable. Measured transform
    # plans are kept in the build folder's cache, never in the user's.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QUENDA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${PROJECT_BINARY_DIR}/test-cache" TIMEOUT 300)
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(quenda_add_children)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()
