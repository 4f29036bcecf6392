# Helpers shared by every folder's CMakeLists.txt.

# Warnings for our own code (generated code is built without them).
function(prismdrop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                           -Wimplicit-fallthrough -Werror=return-type)
endfunction()

# prismdrop_library(name SOURCES ... [DEPS ...]) — a layer's static library; its folder's parent
# is the include root, so code includes "engine/game_object.h".
function(prismdrop_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  prismdrop_warnings(${name})
endfunction()

# prismdrop_executable(name SOURCES ... [DEPS ...]) — a program in build/bin.
function(prismdrop_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  prismdrop_warnings(${name})
endfunction()

# prismdrop_test(name SOURCES ... [DEPS ...] [ONE_PROCESS]) — a GoogleTest program run by CTest.
# Tests run with the source tree's assets/ and a private data folder so they never touch the
# player's files. Each test case is its own CTest test, unless ONE_PROCESS registers the whole
# program as one (for suites sharing a costly fixture, such as a database server).
function(prismdrop_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  prismdrop_warnings(${name})
  set(environment "PRISMDROP_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
