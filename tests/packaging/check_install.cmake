# Installs the build into PREFIX and checks what an installed copy needs: the program (which says
# this VERSION, and finds its HTTP client library: a fetch fails for want of a server, not of it), its demo script, its content files (a sound, and no generator), the desktop entry, metainfo, icons, man page and licence; the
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
set(scratch ${PREFIX}/../fetch-check)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
file(WRITE ${scratch}/wait.script "frames 60\n")
# Port 9 (discard) on loopback: nothing listens there, so the fetch is refused.
execute_process(COMMAND ${PREFIX}/bin/citybus sim --data-dir ${scratch}/data --remote-settings-url
                        http://127.0.0.1:9/settings.json --script ${scratch}/wait.script
                OUTPUT_VARIABLE run RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${scratch})
if(NOT rc EQUAL 0 OR NOT run MATCHES "settings.json.* could not be fetched" OR run MATCHES "HTTP client library")
  message(FATAL_ERROR "the installed citybus did not try the fetch with its HTTP client library (${rc}):\n${run}")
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
