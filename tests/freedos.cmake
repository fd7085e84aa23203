# End-to-end tests on FreeDOS under QEMU: a real DOS kernel, shell, memory
# managers and drivers, with SeaBIOS and its VGA BIOS (tests/dosbox/
# freedos_machine.h).  Without the FreeDOS image, QEMU or mtools every case
# is reported as skipped (exit status 77) with the reason; FREEDOS_REQUIRED=1
# makes that a failure.
add_executable(freedos_tests
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/freedos_machine.cpp ${CMAKE_CURRENT_LIST_DIR}/dosbox/freedos_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/probe_dump.cpp)
target_include_directories(freedos_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(freedos_tests PRIVATE DOS_OUTPUT_DIR="${DOS_OUTPUT_DIR}"
                           VK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(freedos_tests PRIVATE GTest::gtest)
add_dependencies(freedos_tests VORTEL KESTLAN PROBE GUEST)
gtest_discover_tests(freedos_tests TEST_PREFIX freedos. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 120 LABELS freedos SKIP_RETURN_CODE 77)
if(NOT DEFINED ENV{FREEDOS_IMAGE} AND NOT EXISTS ${CMAKE_SOURCE_DIR}/../shared/freedos/freedos.img)
  message(STATUS "No FreeDOS image at ../shared/freedos/freedos.img: the freedos cases will be skipped "
                 "(set FREEDOS_IMAGE)")
endif()
