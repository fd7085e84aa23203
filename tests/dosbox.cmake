# End-to-end tests in DOSBox: the real VORTEL.COM and KESTLAN.COM run in
# DOSBox's own DOS, headless, and small helper programs of ours read back
# what happened.
#   PROBE.COM   writes the screen, glyphs, vectors and memory chain to a file
#   KEYS.COM    resident typist: types a key script at the DOS prompt
#   TICKS.COM   waits a number of timer ticks
#   WINSIM.COM  resident stand-in that answers Windows' version queries
set(dosbox_dir ${CMAKE_CURRENT_LIST_DIR}/dosbox)
set(dosbox_progs ${dosbox_dir}/progs)
dos_library(dosbox_probe_lib ${dosbox_progs}/snapshot.cpp ${dosbox_progs}/textout.cpp)
add_dos_com(PROBE SOURCES ${dosbox_progs}/probe.cpp
            LIBS dos_rt common dosbox_probe_lib)
add_dos_com(KEYS SOURCES ${dosbox_progs}/keys.cpp
            LIBS dos_rt dos_irq common dosbox_probe_lib)
add_dos_com(TICKS SOURCES ${dosbox_progs}/ticks.cpp LIBS dos_rt)
add_dos_com(WINSIM SOURCES ${dosbox_progs}/winsim.cpp LIBS dos_rt dos_irq)

# The same cases build twice: on the native DOSBox, and on DOSBox-X through
# the npm package `emulators` under node (tests/dosboxx/runner.mjs).
# add_dosbox_suite(NAME X_BACKEND LABEL [EXTRA_SOURCES...])
function(add_dosbox_suite name x_backend label)
  add_executable(${name}
    ${dosbox_dir}/dosbox_session.cpp ${dosbox_dir}/probe_dump.cpp ${dosbox_dir}/dosbox_test.cpp ${ARGN}
    # what VORTEL.COM prints, from a run on the simulated PC
    ${CMAKE_CURRENT_LIST_DIR}/support/vortel_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/support/dosprog.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE DOS_OUTPUT_DIR="${DOS_OUTPUT_DIR}"
                             VK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VK_DOSBOX_X=${x_backend})
  target_link_libraries(${name} PRIVATE pcsim::pcsim GTest::gtest GTest::gtest_main)
  add_dependencies(${name} VORTEL KESTLAN PROBE KEYS TICKS WINSIM GUEST BESIDE)
  # Each test is one session of a few seconds; ctest -j runs them side by side.  The bound leaves room
  # for the five attempts a DOSBox-X session gets when its emulator dies (dosbox_session.cpp).
  gtest_discover_tests(${name} TEST_PREFIX ${label}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 180 LABELS ${label})
endfunction()
# The package cases unpack the ZIPs onto a mounted host folder: native DOSBox only.
add_dosbox_suite(dosbox_tests 0 dosbox ${dosbox_dir}/package_dosbox_test.cpp)
add_dependencies(dosbox_tests package)
target_compile_definitions(dosbox_tests PRIVATE PACKAGE_ZIP="${PACKAGE_ZIP}" FREEDOS_ZIP="${FREEDOS_ZIP}"
                           CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dosbox_suite(dosboxx_tests 1 dosboxx)

# Sessions on a virtual display, typed at with xdotool and captured with
# DOSBox's screenshot key.
find_package(PNG REQUIRED)
add_executable(dosbox_display_tests
  ${dosbox_dir}/dosbox_session.cpp ${dosbox_dir}/display_session.cpp ${dosbox_dir}/dosbox_pace_test.cpp
  ${dosbox_dir}/probe_dump.cpp ${dosbox_dir}/editor_typed_test.cpp ${dosbox_dir}/dosbox_hotkey_test.cpp)
target_include_directories(dosbox_display_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(dosbox_display_tests PRIVATE DOS_OUTPUT_DIR="${DOS_OUTPUT_DIR}"
                           VK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(dosbox_display_tests PRIVATE PNG::PNG GTest::gtest GTest::gtest_main)
add_dependencies(dosbox_display_tests VORTEL KESTLAN TICKS PROBE)
gtest_discover_tests(dosbox_display_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 90 LABELS dosbox)

