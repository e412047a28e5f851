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

# Line tables only for the program's code as well (-g1 after the build type's -g): backtraces, the
# sanitizers' reports and the tests' failures keep their files and lines, and a file compiles in
# about a seventh less processor time; a debugger then sees no local variables. The test command
# builds so; a build for debugging leaves it off.
option(ZEV_LINE_TABLES "Describe the program's code with line tables only" OFF)
if(ZEV_LINE_TABLES)
  add_compile_options(-g1)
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

# The files of a folder compiled a few at a time in one unit (CMake's unity build): GoogleTest,
# Qt's widget headers and the program's headers are parsed once for the unit instead of once a
# file, which is most of the processor time of a file. The test command builds so, the program's
# folders and the test folders alike; a file that cannot share a unit is named in the list of its
# folder's CMakeLists.txt (SKIP_UNITY_BUILD_INCLUSION).
option(ZEV_UNITY "Compile the files of a folder together, a few at a time" OFF)
set(ZEV_UNITY_BATCH 8 CACHE STRING "Files compiled together in one unit")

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
  if(ZEV_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEV_UNITY_BATCH})
    # A helper of one file's anonymous namespace seen from a unit of several: no fault.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# zev_tests(<name> DIR <folder> DEPS <targets>... [SEPARATE]): one GoogleTest executable from a
# folder; SEPARATE compiles its files one by one even with ZEV_UNITY.
function(zev_tests name)
  cmake_parse_arguments(A "SEPARATE" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} zev_testsupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_TEST_CODE_OPTIONS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ZEV_UNITY AND NOT A_SEPARATE)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEV_UNITY_BATCH})
    # A fixture of one file's anonymous namespace seen from a unit of several: no fault.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  add_dependencies(zev_all_tests ${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEV_BUILD_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 1200)
endfunction()
