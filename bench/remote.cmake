# The remote's benchmark uses the tests' Qt clients.
if(NOT VERSALUME_REMOTE)
  return()
endif()
target_link_libraries(bench_remote PRIVATE Qt6::Test Qt6::WebSockets PkgConfig::SQLITE3)
