# The browser page (docs/demo): the build stages what it loads onto drive C:
# (build/demo), and a headless Chromium test loads it from a local server.
find_program(NODE_EXECUTABLE node)
if(NODE_EXECUTABLE)
  add_custom_target(demo_drive ALL
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/docs/demo/stage.mjs ${CMAKE_BINARY_DIR}
    COMMENT "Staging the demo page's drive C: in ${CMAKE_BINARY_DIR}/demo")
  add_dependencies(demo_drive VORTEL KESTLAN presets)
  add_test(NAME browser.DemoPage COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/tests/demo/page_test.mjs)
  # Alone: booting DOSBox-X's WebAssembly build in Chromium beside a full load of DOSBox sessions can take
  # longer than the page test waits for the prompt.
  set_tests_properties(browser.DemoPage PROPERTIES LABELS browser TIMEOUT 120 RUN_SERIAL TRUE)
endif()
