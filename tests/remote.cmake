# The network remote's tests: the pure parts, the server against Qt's HTTP
# and WebSocket clients, and the pages in headless Chromium.
if(NOT VERSALUME_REMOTE)
  return()
endif()
foreach(name test_remote_units test_remote_server test_remote_browser test_remote_tab test_remote_session test_remote_window)
  target_link_libraries(${name} PRIVATE versalume_remote)
endforeach()

# The browser test runs the program itself.
add_dependencies(test_remote_browser versalume)
target_compile_definitions(test_remote_browser PRIVATE VERSALUME_EXE="$<TARGET_FILE:versalume>")
target_link_libraries(test_remote_browser PRIVATE PkgConfig::SQLITE3)
