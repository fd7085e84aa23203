# Robustness: generated hostile input for VORTEL and KESTLAN, other resident
# programs around VORTEL, ticks at every instruction boundary of the hooks
# and of the installation, and long install/remove and off/on runs.
# GUEST.COM is a resident program that hooks vectors after VORTEL and can
# leave again.  ROBUST_SCALE multiplies the case counts (scripts/robust-long.sh).
add_dos_com(GUEST SOURCES dosprogs/guest.cpp LIBS dos_rt dos_irq)
add_vk_test(robust_tests LABEL robust robust_input_test.cpp robust_foreign_test.cpp
            robust_cycles_test.cpp robust_interleave_test.cpp)
add_dependencies(robust_tests GUEST)
