# The passage, preview and fade tests on the control window: the two offscreen
# 1920x1080 screens of control.cmake (included before this file) and the fake
# NDI runtime.
if(TARGET test_passage_window)
  add_dependencies(test_passage_window fake_ndi)
  target_include_directories(test_passage_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fake_ndi)
  set_tests_properties(test_passage_window PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CONTROL_SCREEN_JSON};NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/fake_ndi")
endif()

# The passage on the output and the previews under Xvfb (SHOT_DIR=... saves
# the pictures).
if(TARGET test_passage_shots)
  add_test(NAME test_passage_shots_xvfb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:test_passage_shots>)
  set_tests_properties(test_passage_shots_xvfb PROPERTIES TIMEOUT 180 ENVIRONMENT "MONITORS=2")
endif()
