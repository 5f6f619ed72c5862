# The soak benchmark streams through the test tree's fake NDI runtime and,
# without a default database, builds one with the importer.
if(TARGET bench_soak)
  if(TARGET fake_ndi)
    add_dependencies(bench_soak fake_ndi)
    target_compile_definitions(bench_soak PRIVATE FAKE_NDI_DIR="$<TARGET_FILE_DIR:fake_ndi>")
  endif()
  if(TARGET import_bibles)
    target_compile_definitions(bench_soak PRIVATE IMPORT_BIBLES="$<TARGET_FILE:import_bibles>")
  endif()
  target_compile_definitions(bench_soak PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
