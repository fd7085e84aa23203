# The DOS package (build/vortel-VERSION.zip): its members, and the text
# files' DOS form (CR LF, 78 columns, plain characters, FILE_ID.DIZ size).
add_executable(package_tests package_test.cpp)
target_link_libraries(package_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(package_tests PRIVATE PACKAGE_ZIP="${CMAKE_BINARY_DIR}/vortel-${VORTEL_VERSION}.zip"
  CMAKE_COMMAND="${CMAKE_COMMAND}" DOS_OUTPUT_DIR="${DOS_OUTPUT_DIR}" PRESET_DIR="${CMAKE_BINARY_DIR}/presets"
  SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(package_tests package)
gtest_discover_tests(package_tests DISCOVERY_TIMEOUT 60)
