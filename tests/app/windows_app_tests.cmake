# The real program under wine, through the emulator script so that it runs in the test run's scratch
# prefix. Included from this folder's CMakeLists.txt on Windows.
# A console of the test's own to start the program from (it is a windowed program).
add_executable(tubrix_console_parent console_parent_win.cpp)
target_link_libraries(tubrix_console_parent PRIVATE shell32)
tubrix_warnings(tubrix_console_parent)
add_test(NAME app_windows_end_to_end
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/run_windows_app_test.sh" $<TARGET_FILE:Tubrix-app>
          "${PROJECT_SOURCE_DIR}/cmake/windows/wine-run.sh" $<TARGET_FILE:tubrix_console_parent>)
set_tests_properties(app_windows_end_to_end PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
