# One static library per layer folder: every .cpp of the folder, the folder
# itself as public include directory.
#   pelvar_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# DEPS are part of the library's interface; PRIVATE_DEPS (third-party engines)
# are linked but their headers stay inside the folder.

# Headers nearly every file includes, compiled once per target.
set(PELVAR_PCH_CORE
  <QString> <QStringList> <QList> <QByteArray> <QFile> <QFileInfo> <QDateTime>
  <algorithm> <cstdint> <functional> <map> <memory> <vector>)
set(PELVAR_PCH_GUI <QWidget> <QApplication> <QDialog>)
set(PELVAR_PCH_TEST <gtest/gtest.h>)

# Test programs are compiled with -O1 in Release: their files are mostly
# macro-expanded test bodies, where -O2 costs a third more compile time and
# buys nothing measurable in the test run.
set(PELVAR_TEST_OPT $<$<CONFIG:Release>:-O1>)

# Unity builds: each target's files are compiled in batches, so the project
# headers a folder shares are parsed once per batch rather than once per
# file. A file that cannot share a batch says why and is listed with
# SKIP_UNITY_BUILD_INCLUSION beside its target.
option(PELVAR_UNITY_BUILD "Compile each target's files in batches" ON)
set(PELVAR_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
function(_pelvar_unity target)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${PELVAR_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${PELVAR_UNITY_BATCH})
  if(PELVAR_UNITY_BUILD)
    # A batch includes its .cpp files like headers, so GCC would warn about
    # every class of a file that holds a type of that file's own anonymous
    # namespace; outside a batch this is the usual private-helper pattern.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Sets <out> when Qt Widgets is among the targets or reached through a
# pelvar library that uses it.
function(_pelvar_uses_widgets out)
  set(gui FALSE)
  foreach(dep IN LISTS ARGN)
    if(dep STREQUAL "Qt6::Widgets")
      set(gui TRUE)
    else()
      get_property(dep_gui GLOBAL PROPERTY PELVAR_WIDGETS_${dep})
      if(dep_gui)
        set(gui TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${gui} PARENT_SCOPE)
endfunction()

# Every target of one kind reuses a single precompiled header made by a small
# holder target: with debug information each header is about 200 MB, so one
# per target cost gigabytes of disk and minutes of build on small machines.
# Kinds differ in position-independent code (-fPIC for libraries, -fPIE for
# programs) and in the headers they hold, which GCC requires to match.
function(_pelvar_shared_pch target kind)
  set(holder pelvar_pch_${kind})
  if(NOT TARGET ${holder})
    set(source ${PROJECT_SOURCE_DIR}/cmake/PchHolder.cpp)
    if(kind STREQUAL "lib_core")
      add_library(${holder} STATIC ${source})
      target_link_libraries(${holder} PRIVATE Qt6::Core)
      target_precompile_headers(${holder} PRIVATE ${PELVAR_PCH_CORE})
    elseif(kind STREQUAL "lib_gui")
      add_library(${holder} STATIC ${source})
      target_link_libraries(${holder} PRIVATE Qt6::Widgets)
      target_precompile_headers(${holder} PRIVATE ${PELVAR_PCH_CORE} ${PELVAR_PCH_GUI})
    elseif(kind STREQUAL "test_core")
      add_executable(${holder} ${source})
      target_link_libraries(${holder} PRIVATE Qt6::Core GTest::gtest GTest::gtest_main)
      target_precompile_headers(${holder} PRIVATE ${PELVAR_PCH_CORE} ${PELVAR_PCH_TEST})
    else()
      add_executable(${holder} ${source})
      target_link_libraries(${holder} PRIVATE Qt6::Widgets GTest::gtest GTest::gtest_main)
      target_precompile_headers(${holder} PRIVATE ${PELVAR_PCH_CORE} ${PELVAR_PCH_GUI} ${PELVAR_PCH_TEST})
    endif()
    target_compile_options(${holder} PRIVATE -Wall -Wextra -Wno-missing-field-initializers -Winvalid-pch)
    if(kind MATCHES "^test_")
      target_compile_options(${holder} PRIVATE ${PELVAR_TEST_OPT})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

function(pelvar_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(pelvar_${name} STATIC ${sources} ${headers})
  # Every library folder is checked for include loops (pelvar_include_loop_tests).
  set_property(GLOBAL APPEND PROPERTY PELVAR_SOURCE_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(pelvar_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(pelvar_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(pelvar_${name} PRIVATE -Wall -Wextra -Wno-missing-field-initializers -Winvalid-pch)
  _pelvar_unity(pelvar_${name})
  _pelvar_uses_widgets(gui ${ARG_DEPS})
  set_property(GLOBAL PROPERTY PELVAR_WIDGETS_pelvar_${name} ${gui})
  if(gui)
    _pelvar_shared_pch(pelvar_${name} lib_gui)
  else()
    _pelvar_shared_pch(pelvar_${name} lib_core)
  endif()
endfunction()

# Cases a test process runs, about (see cmake/TestBatches.cmake).
set(PELVAR_TEST_BATCH 25 CACHE STRING "Test cases per test process, about")

# One test program per layer folder: every *_test.cpp of the folder.
#   pelvar_tests(<name> [LIBS <targets...>] [MAIN Gui|Widgets|Program])
# MAIN picks a shared main() from tests/support/main that makes the
# application object the tests need (fonts, widgets, or the program's own
# application with its visual services); without it gtest's main runs.
function(pelvar_tests name)
  cmake_parse_arguments(ARG "" "MAIN" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_MAIN)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/main/${ARG_MAIN}TestMain.cpp)
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(TARGET pelvar_testsupport)
    target_link_libraries(test_${name} PRIVATE pelvar_testsupport)
  endif()
  target_compile_options(test_${name} PRIVATE -Wall -Wextra -Wno-missing-field-initializers -Winvalid-pch ${PELVAR_TEST_OPT})
  _pelvar_unity(test_${name})
  _pelvar_uses_widgets(gui ${ARG_LIBS})
  if(gui)
    _pelvar_shared_pch(test_${name} test_gui)
  else()
    _pelvar_shared_pch(test_${name} test_core)
  endif()
  # The cases run in batches of whole suites (cmake/TestBatches.cmake), listed
  # when CTest starts, so a rebuilt program's new cases are picked up.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_batches.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(EXE [==[$<TARGET_FILE:test_${name}>]==])
set(NAME test_${name})
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/test_${name}_list.cmake]==])
set(BATCH ${PELVAR_TEST_BATCH})
set(ENV [==[QT_QPA_PLATFORM=offscreen|LC_ALL=C.UTF-8]==])
set(CMAKE_BIN [==[${CMAKE_COMMAND}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestBatches.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# One CTest check per source folder: its files never include each other in a
# loop. Folders named in PENDING still hold loops; their checks are listed
# but disabled until the loops are broken.
#   pelvar_include_loop_tests([PENDING <folders relative to the source root...>])
function(pelvar_include_loop_tests)
  cmake_parse_arguments(ARG "" "" "PENDING" ${ARGN})
  get_property(folders GLOBAL PROPERTY PELVAR_SOURCE_FOLDERS)
  list(APPEND folders ${PROJECT_SOURCE_DIR}/Pelvar)
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${folder})
    set(test IncludeLoops.${rel})
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DDIR=${folder} -P ${PROJECT_SOURCE_DIR}/cmake/IncludeLoops.cmake)
    if(rel IN_LIST ARG_PENDING)
      set_tests_properties(${test} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
