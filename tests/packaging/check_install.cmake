# Installs the build into PREFIX and checks what an installed copy needs: the program (which says
# this VERSION), its demo script, its content files (a sound, and no generator), the desktop entry, metainfo, icons, man page and licence; the
# metainfo's newest release and the man page name VERSION too.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/citybus bin/citybus-window share/citybus/demo.script share/citybus/assets/sounds/engine.ogg share/applications/org.citybus.citybus.desktop
          share/metainfo/org.citybus.citybus.metainfo.xml share/icons/hicolor/scalable/apps/citybus.svg
          share/icons/hicolor/48x48/apps/citybus.png share/icons/hicolor/256x256/apps/citybus.png
          share/man/man6/citybus.6 share/doc/citybus/LICENSE share/doc/citybus/CHANGELOG.md)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()
if(EXISTS ${PREFIX}/share/citybus/assets/generate OR EXISTS ${PREFIX}/share/citybus/assets/CMakeLists.txt)
  message(FATAL_ERROR "the install holds the content generators")
endif()
execute_process(COMMAND ${PREFIX}/bin/citybus --version OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT said STREQUAL "citybus ${VERSION}")
  message(FATAL_ERROR "citybus --version said \"${said}\", not \"citybus ${VERSION}\"")
endif()
file(READ ${DATA}/org.citybus.citybus.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"[^\"]*\"" newest "${metainfo}")
if(NOT newest STREQUAL "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metainfo's newest release is ${newest}, the project ${VERSION}")
endif()
file(READ ${DATA}/citybus.6 man)
if(NOT man MATCHES "\"citybus ${VERSION}\"")
  message(FATAL_ERROR "the man page does not name version ${VERSION}")
endif()
