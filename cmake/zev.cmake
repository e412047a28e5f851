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
  # Said by the build, since compilers name it each in a way of their own.
  add_compile_definitions(ZEV_ADDRESS_SANITIZER)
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
# the flags of the build type, so it wins. In the sanitized build only with Clang (a test unit then
# compiles in a third of the time): with GCC the instrumented code of an unoptimised file costs as
# much to compile as the light optimisation saves.
if(ZEV_SANITIZE AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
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
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZEV_NO_SUBOBJECT_LINKAGE -Wno-subobject-linkage)
endif()

# Qt's headers (and GoogleTest's for the tests) compiled once into a header image that every unit
# loads instead of parsing them again (CMake's precompiled headers): one image for the libraries
# with windows, one for the test programs, each made by a library of its own (zev_pch_image) and
# reused by every target of its kind. With Clang a test unit then takes about a third of its
# processor time; GCC maps its larger images at about the cost of parsing, so it builds without.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZEV_PCH_DEFAULT ON)
else()
  set(ZEV_PCH_DEFAULT OFF)
endif()
option(ZEV_PCH "Precompile Qt's and the test framework's headers" ${ZEV_PCH_DEFAULT})
set(ZEV_PCH_HEADERS <QtWidgets/QtWidgets>)
set(ZEV_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QtTest/QtTest> <QtWidgets/QtWidgets>)
# An image is loaded only by a unit compiled with the same definitions: every target that loads one
# is given those of the Qt modules that only some of them link (they only say that a module is
# there).
set(ZEV_PCH_DEFINITIONS QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_CHARTS_LIB QT_OPENGL_LIB QT_OPENGLWIDGETS_LIB
    QT_PRINTSUPPORT_LIB QT_SERIALPORT_LIB QT_NO_KEYWORDS)

# zev_pch_image(<name> HEADERS <headers>... OPTIONS <options>... LIBS <targets>...): the library
# that compiles one header image, with the definitions above and the given options.
function(zev_pch_image name)
  cmake_parse_arguments(A "" "" "HEADERS;OPTIONS;LIBS" ${ARGN})
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// The header image's own unit: nothing else.\n")
  endif()
  add_library(${name} STATIC ${anchor})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE ${ZEV_PCH_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${A_OPTIONS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # No time of making in the image, so that the compiler cache can keep it.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

if(ZEV_PCH)
  zev_pch_image(zev_pch_image HEADERS ${ZEV_PCH_HEADERS}
    LIBS Qt6::Widgets Qt6::Charts Qt6::PrintSupport Qt6::SerialPort)
endif()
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
  if(ZEV_PCH AND "Qt6::Widgets" IN_LIST A_DEPS)
    target_precompile_headers(${name} REUSE_FROM zev_pch_image)
    target_compile_definitions(${name} PRIVATE ${ZEV_PCH_DEFINITIONS})
  endif()
  if(ZEV_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEV_UNITY_BATCH})
    # A helper of one file's anonymous namespace seen from a unit of several: no fault.
    target_compile_options(${name} PRIVATE ${ZEV_NO_SUBOBJECT_LINKAGE})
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
    target_compile_options(${name} PRIVATE ${ZEV_NO_SUBOBJECT_LINKAGE})
  endif()
  if(ZEV_PCH)
    target_precompile_headers(${name} REUSE_FROM zev_test_pch_image)
    target_compile_definitions(${name} PRIVATE ${ZEV_PCH_DEFINITIONS})
  endif()
  add_dependencies(zev_all_tests ${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEV_BUILD_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 1200)
endfunction()
