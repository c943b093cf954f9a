# Shared build settings and helpers for every folder.

# Every library of the program and the device layer; test, bench and fuzz
# programs link those that exist.
set(BYTROVE_ALL_LIBS bytrove_config bytrove_history bytrove_monitor bytrove_tariff bytrove_online bytrove_today bytrove_ui platform_base platform_fs platform_registry platform_ipc platform_net platform_win platform_controls platform_shell_client)

add_compile_options(-Wall -Wextra)
if(BYTROVE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# bytrove_library(name SOURCES ... DEPS ...)
# One static library per folder; headers are included as "folder/File.h"
# from the project root.
function(bytrove_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# bytrove_test(name SOURCES ... DEPS ... [LABELS ...])
# A GoogleTest program registered with CTest, one test per program so that
# ctest's parallelism spreads programs across the cores. Its main (tests/
# support) ends a run that skipped tests with 77: CTest shows it as skipped.
function(bytrove_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest bytrove_test_main)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
      ENVIRONMENT "BYTROVE_BUILD_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# bytrove_folder_library(name DEPS ...)
# A folder of the program: every .cpp of the folder (not of its subfolders)
# goes into one static library. The library exists once the folder has code.
# Libraries of the program may depend on each other in a circle (the model
# in monitor/ holds plans and bookmarks; they read the model); CMake repeats
# static libraries on the link line for that.
function(bytrove_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    bytrove_library(${name} SOURCES ${sources})
    set_property(GLOBAL APPEND PROPERTY BYTROVE_PROGRAM_LIBS ${name})
    set_property(GLOBAL PROPERTY BYTROVE_DEPS_${name} ${ARG_DEPS})
  endif()
endfunction()

# Called once every folder is in: links each program library with those of
# its dependencies that exist by now.
function(bytrove_resolve_links)
  get_property(libs GLOBAL PROPERTY BYTROVE_PROGRAM_LIBS)
  foreach(lib IN LISTS libs)
    get_property(wanted GLOBAL PROPERTY BYTROVE_DEPS_${lib})
    bytrove_existing_targets(deps ${wanted})
    if(deps)
      target_link_libraries(${lib} PUBLIC ${deps})
    endif()
  endforeach()
endfunction()

# bytrove_existing_targets(out names...): those of the names that are
# targets by now (a folder without code yet has no library).
function(bytrove_existing_targets out)
  set(found)
  foreach(name IN LISTS ARGN)
    if(TARGET ${name})
      list(APPEND found ${name})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# bytrove_folder_tests(DEPS ...)
# Every test_*.cpp of the folder becomes one GoogleTest program named after
# the folder and the file, linked with the given libraries that exist.
function(bytrove_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  bytrove_existing_targets(deps ${ARG_DEPS})
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    string(REGEX REPLACE "^test_" "" stem ${stem})
    bytrove_test(${prefix}_${stem} SOURCES ${test} DEPS ${deps})
    # Tests that draw on the shared X display take it for themselves, so
    # taps, focus and screenshots of two programs never collide.
    file(READ ${test} text)
    string(FIND "${text}" "DISPLAY" uses_display)
    if(uses_display GREATER -1)
      set_tests_properties(${prefix}_${stem} PROPERTIES LABELS display RESOURCE_LOCK x_display)
    endif()
  endforeach()
endfunction()

# Every bench_*.cpp of the folder becomes one Google Benchmark program linked
# with the given libraries that exist (plus pugixml and expat for the side by
# side measurements).
function(bytrove_folder_benches)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
  bytrove_existing_targets(deps ${ARG_DEPS})
  foreach(b IN LISTS benches)
    get_filename_component(stem ${b} NAME_WE)
    add_executable(${stem} ${b})
    target_include_directories(${stem} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${stem} PRIVATE ${deps} benchmark::benchmark)
  endforeach()
endfunction()

# Every fuzz_*.cpp of the folder becomes one libFuzzer program.
function(bytrove_folder_fuzzers)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
  bytrove_existing_targets(deps ${ARG_DEPS})
  foreach(f IN LISTS targets)
    get_filename_component(stem ${f} NAME_WE)
    add_executable(${stem} ${f})
    target_include_directories(${stem} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${stem} PRIVATE ${deps} -fsanitize=fuzzer)
  endforeach()
endfunction()
