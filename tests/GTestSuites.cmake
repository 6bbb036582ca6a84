# Writes CTEST_FILE: one CTest test per test suite of TEST_EXECUTABLE, named
# "<suite>.*" and running that suite alone in one process (--gtest_filter=<suite>.*).
# A process per test paid Qt's, the embedded engine's and the plug-ins' start for
# every test, which was much of the suite's CPU. A failure's output still names
# the failing test; one test alone: <program> --gtest_filter=<suite>.<test>.
#
# Run by cmake -P after each build of the program, with:
#   TEST_EXECUTABLE, TEST_EXECUTOR (a command the program runs under, a list),
#   TEST_WORKING_DIR, CTEST_FILE, TEST_PROPERTIES (a list of name value pairs for
#   every suite), TEST_TIMEOUT (seconds one test may take),
#   DISCOVERY_TIMEOUT (seconds the listing may take).
cmake_minimum_required(VERSION 3.25)

foreach(var TEST_EXECUTABLE TEST_WORKING_DIR CTEST_FILE DISCOVERY_TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GTestSuites.cmake needs ${var}")
  endif()
endforeach()

execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# Bracket quoting of every argument: suite names and paths pass through as they are.
function(quoted out)
  set(text)
  foreach(arg IN LISTS ARGN)
    string(APPEND text " [==[${arg}]==]")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The listing: a suite line "Suite." (or "Prefix/Suite/0.  # TypeParam = ..."), then its
# tests indented by two spaces. Lines are split here by hand, not as a CMake list, so
# that brackets and semicolons in the value comments cannot break them apart.
string(REPLACE "\r" "" listing "${listing}")
set(suites)
set(counts)
set(suite "")
set(count 0)
string(LENGTH "${listing}" remaining)
while(remaining GREATER 0)
  string(FIND "${listing}" "\n" end)
  if(end EQUAL -1)
    set(line "${listing}")
    set(listing "")
  else()
    string(SUBSTRING "${listing}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${listing}" ${next} -1 listing)
  endif()
  string(LENGTH "${listing}" remaining)
  if(line STREQUAL "" OR line MATCHES "^Running main\\(\\)")
    continue()
  endif()
  if(line MATCHES "^  ")
    if("${suite}" STREQUAL "")
      message(FATAL_ERROR "A test before any suite in the listing of ${TEST_EXECUTABLE}: ${line}")
    endif()
    math(EXPR count "${count} + 1")
  else()
    if(NOT "${suite}" STREQUAL "")
      list(APPEND suites "${suite}")
      list(APPEND counts ${count})
    endif()
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    set(count 0)
  endif()
endwhile()
if(NOT "${suite}" STREQUAL "")
  list(APPEND suites "${suite}")
  list(APPEND counts ${count})
endif()

set(script "")
list(LENGTH suites n)
if(n GREATER 0)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    list(GET suites ${i} suite)
    list(GET counts ${i} count)
    set(name "${suite}.*")
    quoted(command ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" "--gtest_filter=${suite}.*")
    string(APPEND script "add_test([==[${name}]==]${command})\n")
    set(properties WORKING_DIRECTORY "${TEST_WORKING_DIR}" ${TEST_PROPERTIES})
    if(TEST_TIMEOUT)
      # whole for one test, a tenth of it for each further one: a hanging test still ends
      # the suite in minutes, and dozens of quick tests fit
      math(EXPR timeout "${TEST_TIMEOUT} + (${count} - 1) * ${TEST_TIMEOUT} / 10")
      list(APPEND properties TIMEOUT ${timeout})
    endif()
    quoted(values ${properties})
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${values})\n")
  endforeach()
endif()
file(WRITE "${CTEST_FILE}" "${script}")
