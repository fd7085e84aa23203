# The browser page (docs/demo): the build puts it together as one static
# folder, build/demo (docs/demo/stage.mjs): the page, the player from
# node_modules, drive C:, the 8-line rule of common/frame8.h built to
# WebAssembly, and every package ZIP the build makes.  A headless Chromium
# test loads it from a local server.
find_program(NODE_EXECUTABLE node)
find_program(CLANG_EXECUTABLE NAMES clang clang-19 clang-16 clang-15 clang-14)
if(NODE_EXECUTABLE AND CLANG_EXECUTABLE)
  set(demo_dir ${CMAKE_BINARY_DIR}/demo)
  add_custom_command(OUTPUT ${demo_dir}/frame8.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_dir}
    COMMAND ${CLANG_EXECUTABLE} --target=wasm32 -O2 -nostdlib -Wl,--no-entry -Wall -Wextra
            -I${CMAKE_SOURCE_DIR} -o ${demo_dir}/frame8.wasm ${CMAKE_SOURCE_DIR}/docs/demo/frame8.c
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/demo/frame8.c ${CMAKE_SOURCE_DIR}/common/frame8.h
    COMMENT "Building the page's 8-line rule (common/frame8.h) as WebAssembly")

  # Each package ZIP the build makes, with the line the page shows for it: the plain package, and the
  # FreeDOS package where it is built (a git checkout).  `package` builds both.
  set(demo_package_args --package ${PACKAGE_ZIP}
      "for any DOS: VORTEL, KESTLAN, the presets and their guides (unpack it into a folder such as C:\\VORTEL)")
  if(TARGET package-freedos)
    list(APPEND demo_package_args --package ${FREEDOS_ZIP}
         "the FreeDOS package: APPINFO, BIN, BIN\\CURSORS, DOC\\VORTEL and SOURCE\\VORTEL, for FreeDOS's package tools or UNZIP VORTEL.ZIP -d C:\\FDOS")
  endif()

  add_custom_target(demo_page ALL
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/docs/demo/stage.mjs ${CMAKE_BINARY_DIR} ${demo_package_args}
    DEPENDS ${demo_dir}/frame8.wasm
    COMMENT "Putting the browser page together in ${demo_dir}" VERBATIM)
  add_dependencies(demo_page VORTEL KESTLAN presets package)
  add_test(NAME browser.DemoPage COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/tests/demo/page_test.mjs)
  # Alone: booting DOSBox-X's WebAssembly build in Chromium beside a full load of DOSBox sessions can take
  # longer than the page test's waits.
  set_tests_properties(browser.DemoPage PROPERTIES LABELS browser TIMEOUT 240 RUN_SERIAL TRUE
    ENVIRONMENT "VK_DEMO_DIR=${demo_dir};VK_CURTOOL=$<TARGET_FILE:curtool>")
elseif(NOT CLANG_EXECUTABLE)
  message(STATUS "No clang: the browser page (its 8-line rule is built to WebAssembly) and its test are left out")
endif()
