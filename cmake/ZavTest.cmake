# zav_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT s] [NO_MAIN] [OWN_SESSION])
# One CTest test per executable: a Wine process per test case would be slow.
# OWN_SESSION: tests that send real input or read the screen run in a Wine session and on an
# X display of their own (tests/common/own-session.sh), so no other test's windows meet theirs.
function(zav_add_test name)
  cmake_parse_arguments(T "NO_MAIN;OWN_SESSION" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_OWN_SESSION)
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/common/own-session.sh $<TARGET_FILE:${name}>
             --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
