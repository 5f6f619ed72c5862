# The importer's tests run the built tool as a process on fixture files.
if(TARGET test_import)
  if(TARGET import_bibles)
    add_dependencies(test_import import_bibles)
    target_compile_definitions(test_import PRIVATE IMPORT_BIBLES_PATH="$<TARGET_FILE:import_bibles>")
  endif()
  set_tests_properties(test_import PROPERTIES TIMEOUT 600)
endif()
