# The importer's tests run the built tool as a process on fixture files.
foreach(test test_import test_import_integrity)
  if(TARGET ${test})
    if(TARGET import_bibles)
      add_dependencies(${test} import_bibles)
      target_compile_definitions(${test} PRIVATE IMPORT_BIBLES_PATH="$<TARGET_FILE:import_bibles>")
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  endif()
endforeach()

# The importer's text rules, linked in directly: entries of SWORD modules
# are fed to them as the module gives them.
if(TARGET test_import_markup)
  target_sources(test_import_markup PRIVATE ${PROJECT_SOURCE_DIR}/tools/import_bibles/markup.cpp)
  target_include_directories(test_import_markup PRIVATE ${PROJECT_SOURCE_DIR}/tools/import_bibles)
endif()
