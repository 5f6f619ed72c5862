# "versalume --selftest" run as a process from a copied program folder: with
# no display at all (the program picks offscreen itself), under Xvfb with one
# and with three monitors, and with the fake NDI runtime.

if(TARGET test_selftest_run)
  set(fake_ndi_dir ${CMAKE_CURRENT_BINARY_DIR}/fake_ndi)
  if(WIN32 AND CMAKE_HOST_UNIX)
    # Cross-built tests run under Wine, where this folder is on drive Z:; the
    # program runs from another drive, where a path without one means nothing.
    set(fake_ndi_dir "Z:${fake_ndi_dir}")
  endif()
  add_dependencies(test_selftest_run versalume fake_ndi)
  target_compile_definitions(test_selftest_run PRIVATE
    VERSALUME_EXE="$<TARGET_FILE:versalume>"
    FAKE_NDI_DIR="${fake_ndi_dir}")
  # The process gets no display variables; the test itself needs none.
  set_tests_properties(test_selftest_run PROPERTIES ENVIRONMENT "" TIMEOUT 300)

  foreach(n 1 3)
    add_test(NAME test_selftest_run_xvfb${n}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:test_selftest_run>)
    set_tests_properties(test_selftest_run_xvfb${n} PROPERTIES
      ENVIRONMENT "MONITORS=${n}" TIMEOUT 300)
  endforeach()
endif()

if(TARGET test_settings_dialog)
  # The NDI tab's backend line with a runtime present (the fake one).
  add_dependencies(test_settings_dialog fake_ndi)
  add_test(NAME test_settings_dialog_ndi
           COMMAND test_settings_dialog ndi_status_line_names_the_backend)
  set_tests_properties(test_settings_dialog_ndi PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/fake_ndi")
  # ... and with a runtime file that is there but cannot be used.
  if(TARGET not_ndi)
    add_dependencies(test_settings_dialog not_ndi)
    add_test(NAME test_settings_dialog_ndi_unusable
             COMMAND test_settings_dialog ndi_status_line_names_the_backend)
    set_tests_properties(test_settings_dialog_ndi_unusable PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;NDI_RUNTIME_DIR_V6=$<TARGET_FILE_DIR:not_ndi>")
  endif()
endif()
