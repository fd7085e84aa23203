# curtool, the host tool for cursor designs: the text format and its
# errors, round trips of files KESTLAN writes, KESTLAN answers, the preview
# against the glyphs VORTEL draws, and the presets.
find_package(GIF REQUIRED)
add_vk_test(curtool_tests curtool_test.cpp)
target_link_libraries(curtool_tests PRIVATE curtool_lib GIF::GIF)
target_compile_definitions(curtool_tests PRIVATE CURTOOL_PATH="$<TARGET_FILE:curtool>"
                           PRESET_DIR="${CMAKE_BINARY_DIR}/presets" PRESET_SOURCE_DIR="${CMAKE_SOURCE_DIR}/presets")
add_dependencies(curtool_tests curtool presets)
