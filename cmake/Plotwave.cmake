# Helpers shared by every folder's CMakeLists.txt.
#
#   plotwave_library(<name> [SUBDIRS d...] [DEPS t...] [PRIVATE_DEPS t...])
#       A static library of the *.cpp files of the current folder (and of SUBDIRS).
#   plotwave_test(<name> [DEPS t...])
#       A GoogleTest executable of the *.cpp files of the current folder, registered with CTest. Tests whose
#       names hold one of PLOTWAVE_HOSTILE_NAMES carry the CTest label "hostile" (scripts/test.sh runs them
#       under the sanitizers), so a new hostile table is picked up by its name.
#   plotwave_bench(<name> SOURCES f... [DEPS t...])
#   plotwave_fuzz(<name> SOURCES f... [DEPS t...])
#       A libFuzzer target. With the tests, <name>_replay runs it (without libFuzzer, under any compiler and
#       sanitizer) over the seed inputs in corpus/<name>/ beside its sources, as the CTest test
#       "fuzz.<name>.corpus" (labels fuzz and hostile). With PLOTWAVE_FUZZ (the clang preset), <name> is the
#       libFuzzer program itself.

# Name parts of the tests that feed a reader damaged, cut or hostile input, or run one contract against every
# implementation: they carry the label "hostile" and run under AddressSanitizer and UBSan in scripts/test.sh.
set(PLOTWAVE_HOSTILE_NAMES Hostile Truncat Corrupt Damaged Malformed Contract NeverCrash Refuse Bomb Invalid Bad
    Broken Garbage Junk Overflow Outside Cap Limit Ceiling)

set(PLOTWAVE_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/plotwave_empty.cpp)
file(WRITE ${PLOTWAVE_EMPTY_SOURCE} "// placeholder for a library with no sources yet\n")

function(plotwave_add_folders)
  set(lists)
  foreach(root IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${root}/*CMakeLists.txt)
    list(APPEND lists ${found})
  endforeach()
  list(SORT lists)
  foreach(file IN LISTS lists)
    get_filename_component(dir ${file} DIRECTORY)
    if(dir MATCHES "^tests/" AND NOT PLOTWAVE_TESTS)
      continue()
    endif()
    if(dir MATCHES "^bench/" AND NOT PLOTWAVE_BENCH)
      continue()
    endif()
    if(dir MATCHES "^fuzz/" AND NOT PLOTWAVE_FUZZ AND NOT PLOTWAVE_TESTS)
      continue()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

function(plotwave_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    set(srcs ${PLOTWAVE_EMPTY_SOURCE})
  endif()
  add_library(${name} STATIC ${srcs})
  target_compile_options(${name} PRIVATE -Wsign-conversion)  # see the warning list in CMakeLists.txt
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(plotwave_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PLOTWAVE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLOTWAVE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  list(TRANSFORM PLOTWAVE_HOSTILE_NAMES PREPEND "*" OUTPUT_VARIABLE hostile)
  list(TRANSFORM hostile APPEND "*")
  list(JOIN hostile ":" hostile)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${hostile}"
                       PROPERTIES TIMEOUT 300)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${hostile}"
                       PROPERTIES TIMEOUT 300 LABELS hostile)
endfunction()

function(plotwave_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

function(plotwave_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # QuietLog.cpp silences the log before the first input (LLVMFuzzerInitialize); a log line in a run's output fails it.
  set(quiet "\\[(info|warning|error)\\] ")
  if(PLOTWAVE_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/QuietLog.cpp
                   ${PROJECT_SOURCE_DIR}/fuzz/support/ReplayMain.cpp)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS} plotwave_platform_core)
    add_test(NAME fuzz.${name}.corpus COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS "fuzz;hostile" TIMEOUT 300
                         FAIL_REGULAR_EXPRESSION "${quiet}")
  endif()
  if(PLOTWAVE_FUZZ)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/QuietLog.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} plotwave_platform_core)
    # A short run from an empty corpus.
    add_test(NAME ${name}_quiet COMMAND ${name} -runs=2000 -seed=1)
    set_tests_properties(${name}_quiet PROPERTIES FAIL_REGULAR_EXPRESSION "${quiet}" TIMEOUT 120)
  endif()
endfunction()

# Writes <file>: one line per target defined under src/, "folder|target|direct links" (links comma-separated),
# for the layering check (cmake/CheckLayering.cmake), and registers that check with CTest.
function(plotwave_layering_test)
  set(file ${CMAKE_BINARY_DIR}/plotwave-links.txt)
  set(text "")
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*CMakeLists.txt)
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(folder ${list} DIRECTORY)
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
      string(REPLACE ";" "," links "${links}")
      string(APPEND text "${folder}|${target}|${links}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
  add_test(NAME layering.IncludesAndLinksFollowTheFolderTable
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DLINKS=${file}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
endfunction()
