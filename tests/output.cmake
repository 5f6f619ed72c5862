# Output window and NDI sender tests that need more than the offscreen default:
# the fake NDI runtime, several screens (offscreen config and Xvfb monitors).

# The fake runtime: a shared library with the runtime's file name, in a folder
# of its own that the tests name through NDI_RUNTIME_DIR_V6.
add_library(fake_ndi SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fake_ndi/fake_ndi.c)
set_target_properties(fake_ndi PROPERTIES
  OUTPUT_NAME ndi PREFIX "lib" SUFFIX ".so.6"
  C_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_ndi)
if(WIN32)
  # A DLL is a runtime output there, under the runtime's Windows name.
  set_target_properties(fake_ndi PROPERTIES
    OUTPUT_NAME Processing.NDI.Lib.x64 PREFIX "" SUFFIX ".dll"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_ndi)
endif()
target_include_directories(fake_ndi PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/fake_ndi)

if(TARGET test_ndi)
  add_dependencies(test_ndi fake_ndi)
  target_include_directories(test_ndi PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fake_ndi)
  set_tests_properties(test_ndi PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;NDI_RUNTIME_DIR_V6=$<TARGET_FILE_DIR:fake_ndi>")
endif()

# A library with the runtime's file name and none of its functions.
add_library(not_ndi SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fake_ndi/not_ndi.c)
set_target_properties(not_ndi PROPERTIES
  OUTPUT_NAME ndi PREFIX "lib" SUFFIX ".so.6"
  C_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/not_ndi)

if(TARGET test_ndi_broken)
  add_dependencies(test_ndi_broken not_ndi)
  target_compile_definitions(test_ndi_broken PRIVATE NOT_NDI_DIR="$<TARGET_FILE_DIR:not_ndi>")
endif()

if(TARGET test_ndi_missing)
  # An empty folder: only a runtime installed on the system could be found.
  set_tests_properties(test_ndi_missing PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;NDI_RUNTIME_DIR_V6=${CMAKE_CURRENT_BINARY_DIR}/no_ndi_runtime")
endif()

if(TARGET test_output_screens)
  # Three virtual screens on the offscreen platform.
  set(OUTPUT_SCREENS_JSON ${CMAKE_CURRENT_BINARY_DIR}/output_screens.json)
  file(WRITE ${OUTPUT_SCREENS_JSON} [=[
{"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
 {"name":"CONTROL","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
 {"name":"PROJ-A","x":1920,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
 {"name":"PROJ-B","x":3200,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
]=])
  add_test(NAME test_output_screens_offscreen3 COMMAND test_output_screens)
  set_tests_properties(test_output_screens_offscreen3 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${OUTPUT_SCREENS_JSON}" TIMEOUT 120)

  # A real X server with RandR monitors: claiming, placement, a monitor removed.
  foreach(n 2 3)
    add_test(NAME test_output_screens_xvfb${n}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:test_output_screens>)
    set_tests_properties(test_output_screens_xvfb${n} PROPERTIES
      ENVIRONMENT "MONITORS=${n}" TIMEOUT 120 RESOURCE_LOCK xvfb_display)
  endforeach()
endif()
