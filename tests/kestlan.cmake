# KESTLAN, the cursor editor: its dialogue, the preview in character 255 and
# the cursor file it writes; the full-screen editor (KESTLAN NAME).  LIBCPROBE.COM exercises the pieces of the small
# C library that KESTLAN's dialogue does not reach; MOUSE.COM is a stand-in mouse driver with a text pointer.
add_dos_com(LIBCPROBE SOURCES dosprogs/libcprobe.cpp LIBS dos_rt dos_libc)
add_dos_com(MOUSE SOURCES dosprogs/mousedrv.cpp LIBS dos_rt dos_irq)
add_vk_test(kestlan_tests kestlan_dialogue_test.cpp kestlan_libc_test.cpp kestlan_editor_test.cpp
            kestlan_files_test.cpp)
add_dependencies(kestlan_tests LIBCPROBE MOUSE)
