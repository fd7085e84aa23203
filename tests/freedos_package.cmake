# The FreeDOS package installed on FreeDOS (tests/dosbox/freedos_package_test.cpp):
# a case of the FreeDOS suite, which tests/freedos.cmake defines (this file
# comes after it); without that suite in the tree there is nothing to join.
if(TARGET freedos_tests)
  target_sources(freedos_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dosbox/freedos_package_test.cpp)
  target_compile_definitions(freedos_tests PRIVATE FREEDOS_ZIP="${FREEDOS_ZIP}" PRESET_DIR="${PRESET_OUTPUT_DIR}")
  if(TARGET package-freedos)
    add_dependencies(freedos_tests package-freedos)
  endif()
endif()
