# VORTEL's control side: start-up and installation, options, cursor files,
# the INT 2Fh interface, removal, installation into upper memory.  FOREIGN.COM plays a program that hooks
# vectors after VORTEL.
add_dos_com(FOREIGN SOURCES dosprogs/foreignhook.cpp LIBS dos_rt dos_irq)
add_vk_test(control_tests control_startup_test.cpp control_options_test.cpp
            control_multiplex_test.cpp control_resident_test.cpp control_outcome_test.cpp
            control_upper_test.cpp control_redirect_test.cpp control_docs_test.cpp
            control_hotkey_test.cpp)
add_dependencies(control_tests FOREIGN GUEST)
# The guides whose quoted texts control_docs_test.cpp compares with the program's.
target_compile_definitions(control_tests PRIVATE VK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
