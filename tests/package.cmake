# The DOS packages (build/vortel-VERSION.zip and build/VORTEL.ZIP): their
# members and names, the text files' DOS form (CR LF, 78 columns, plain
# characters, FILE_ID.DIZ size), the LSM's fields, and the FreeDOS package's
# sources built again.
add_executable(package_tests package_test.cpp)
target_link_libraries(package_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(package_tests PRIVATE PLAIN_ZIP="${PACKAGE_ZIP}" FREEDOS_ZIP="${FREEDOS_ZIP}"
  VORTEL_VERSION="${VORTEL_VERSION}" CMAKE_COMMAND="${CMAKE_COMMAND}" DOS_OUTPUT_DIR="${DOS_OUTPUT_DIR}"
  PRESET_DIR="${CMAKE_BINARY_DIR}/presets" SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(package_tests package)
gtest_discover_tests(package_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS package)
