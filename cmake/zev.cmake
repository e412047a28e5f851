# Helpers shared by every folder: one static library per folder, sources found by glob
# so that adding a file needs no edit of a list.

# Aggregates are initialised with their leading members only; the rest keep their defaults.
set(ZEV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# A build for finding memory and overflow faults: every target of this tree is compiled and
# linked with AddressSanitizer and UndefinedBehaviorSanitizer, and undefined behaviour
# (a float cast out of range included) stops the program instead of being reported only.
# The libraries of the system (Qt, SQLite) stay as they are. Light optimisation and line
# tables only: the checks are the same, the build takes half the time.
option(ZEV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZEV_SANITIZE)
  set(ZEV_SANITIZERS -fsanitize=address,undefined,float-cast-overflow)
  add_compile_options(${ZEV_SANITIZERS} -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer -Og -g1)
  add_link_options(${ZEV_SANITIZERS})
endif()

# The tests' own code (the test programs and their support, not the libraries they test) is
# built without optimisation and with line tables only: two fifths of the processor time of a
# test file go to optimising and describing code that runs once, and the program's code the
# tests run stays built as the build type says. Failures keep their file and line. Comes after
# the flags of the build type, so it wins. Not in the sanitized build: there the instrumented
# code of an unoptimised file costs as much to compile as the light optimisation saves.
if(ZEV_SANITIZE)
  set(ZEV_TEST_CODE_OPTIONS)
else()
  set(ZEV_TEST_CODE_OPTIONS -O0 -g1)
endif()

# Every test executable, so that a build can make the tests alone (zev_all_tests).
add_custom_target(zev_all_tests)

# zev_library(<name> DIR <folder> [DEPS <targets>...])
function(zev_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  list(FILTER srcs INCLUDE REGEX "\\.(c|cpp)$")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${A_DIR}/*.h)
  if(NOT srcs)
    # A folder with headers only (or none yet) is an interface library.
    add_library(${name} INTERFACE ${hdrs})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
endfunction()

# zev_tests(<name> DIR <folder> DEPS <targets>...): one GoogleTest executable from a folder.
function(zev_tests name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} zev_testsupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_TEST_CODE_OPTIONS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(zev_all_tests ${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEV_BUILD_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 1200)
endfunction()
