# Start-up is tested by running the program itself from a copy in a temporary
# folder. app_probe is the same start-up that dismisses message boxes, for the
# normal mode on the offscreen platform.
add_executable(app_probe ${CMAKE_CURRENT_SOURCE_DIR}/app_probe.cpp)
target_link_libraries(app_probe PRIVATE versalume_app)
add_dependencies(test_app versalume app_probe)
target_compile_definitions(test_app PRIVATE
  VERSALUME_EXE="$<TARGET_FILE:versalume>"
  APP_PROBE_EXE="$<TARGET_FILE:app_probe>")
