# Monitors removed and added back while a verse is live, on a real X server
# (RandR monitors through xrandr): two monitors, and three with an output on
# each projector monitor.
versalume_test(xvfb_screens ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_screens.cpp)
add_dependencies(xvfb_screens fake_ndi)
foreach(n 2 3)
  add_test(NAME test_screens_xvfb${n}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:xvfb_screens>)
  set_tests_properties(test_screens_xvfb${n} PROPERTIES TIMEOUT 180 ENVIRONMENT
    "MONITORS=${n};NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/fake_ndi")
endforeach()
