# Control window tests that need more than the offscreen default: the fake
# NDI runtime (defined in output.cmake; targets resolve at generate time) and
# a real X server with RandR monitors for the output placement.

# Two 1920x1080 offscreen screens: the default 800x800 one is smaller than the
# window's floor size, and a projected output would cover the control window.
if(TARGET test_control)
  set(CONTROL_SCREEN_JSON ${CMAKE_CURRENT_BINARY_DIR}/control_screen.json)
  file(WRITE ${CONTROL_SCREEN_JSON} [=[
{"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
 {"name":"CONTROL","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
 {"name":"PROJ","x":1920,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
]=])
  add_dependencies(test_control fake_ndi)
  set_tests_properties(test_control PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CONTROL_SCREEN_JSON};NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/fake_ndi")
endif()

# The output windows on a real X server: one, two and three RandR monitors.
versalume_test(xvfb_control ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_control.cpp)
add_dependencies(xvfb_control fake_ndi)
foreach(n 1 2 3)
  add_test(NAME test_control_xvfb${n}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:xvfb_control>)
  set_tests_properties(test_control_xvfb${n} PROPERTIES TIMEOUT 180 ENVIRONMENT
    "MONITORS=${n};NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/fake_ndi")
endforeach()

# The whole window at a projection PC's usual sizes, the outputs on a second
# monitor: it fits the screen and nothing is cut (SHOT_DIR=... saves shots).
if(TARGET test_control_shots)
  foreach(size 1920x1080 1366x768)
    add_test(NAME test_control_shots_${size}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:test_control_shots>)
    set_tests_properties(test_control_shots_${size} PROPERTIES TIMEOUT 180 ENVIRONMENT
      "MONITORS=2;MONITOR_SIZE=${size}")
  endforeach()
endif()
