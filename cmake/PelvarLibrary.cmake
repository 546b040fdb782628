# One static library per layer folder: every .cpp of the folder, the folder
# itself as public include directory.
#   pelvar_library(<name> [DEPS <targets...>])
function(pelvar_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(pelvar_${name} STATIC ${sources} ${headers})
  target_include_directories(pelvar_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(pelvar_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(pelvar_${name} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# One test program per layer folder: every *_test.cpp of the folder.
#   pelvar_tests(<name> [LIBS <targets...>])
function(pelvar_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET pelvar_testsupport)
    target_link_libraries(test_${name} PRIVATE pelvar_testsupport)
  endif()
  target_compile_options(test_${name} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
