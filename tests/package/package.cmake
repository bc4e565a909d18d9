# Included by the top-level CMakeLists.txt in the Windows build: the release packages made by
# scripts/package.sh, installed, run and removed under Wine. Label "package": ctest -L package.
add_executable(moban_package_probe ${CMAKE_SOURCE_DIR}/tests/package/package_probe.cpp)
target_link_options(moban_package_probe PRIVATE -municode)
target_link_libraries(moban_package_probe PRIVATE version shell32)
add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR}
         $<TARGET_FILE:moban_package_probe> $<TARGET_FILE:moban_wininfo>)
set_tests_properties(package PROPERTIES LABELS package TIMEOUT 600)
