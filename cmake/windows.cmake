# Windows only: the icon, version information and manifest of the program and
# the importer, and the emulator that runs the test programs when the build is
# cross-compiled (scripts/build-windows.sh sets CMAKE_CROSSCOMPILING_EMULATOR).

function(versalume_windows_resource target description)
  set(VERSALUME_NAME ${target})
  set(VERSALUME_DESCRIPTION ${description})
  set(VERSALUME_ICON ${CMAKE_SOURCE_DIR}/assets/icon.ico)
  set(VERSALUME_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/versalume.manifest)
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/versalume.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres reads the icon and manifest: a change to either rebuilds.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${VERSALUME_ICON} ${VERSALUME_MANIFEST})
endfunction()

if(TARGET versalume)
  versalume_windows_resource(versalume "Versalume verse projection")
endif()
if(TARGET import_bibles)
  versalume_windows_resource(import_bibles "Versalume Bible importer")
endif()
