# The DOS runtime itself: start-up, argument splitting, interrupt entry.
add_dos_com(ARGECHO SOURCES dosprogs/argecho.cpp LIBS dos_rt)
add_dos_com(IRQTEST SOURCES dosprogs/irqtest.cpp LIBS dos_rt dos_irq)
add_vk_test(runtime_tests runtime_test.cpp)
add_dependencies(runtime_tests ARGECHO IRQTEST)

# A stand-in for typing at the prompt, for the README's animation picture.
add_dos_com(TYPED SOURCES dosprogs/typed.cpp LIBS dos_rt)
