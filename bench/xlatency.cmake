# xlatency: the outside measurement (a small X client using XTest and
# DAMAGE); built when the X headers are there, never run by the tests.
pkg_check_modules(XLATENCY_X11 IMPORTED_TARGET x11 xtst xdamage)
if(XLATENCY_X11_FOUND)
  add_executable(xlatency ${CMAKE_CURRENT_SOURCE_DIR}/xlatency/xlatency.c)
  target_link_libraries(xlatency PRIVATE PkgConfig::XLATENCY_X11)
  set_target_properties(xlatency PROPERTIES AUTOMOC OFF)
else()
  message(STATUS "libxtst-dev/libxdamage-dev not found: bench/xlatency is not built")
endif()
