# What `cmake --install` puts where (GNU directories), and the .deb that cpack makes of it.
include(GNUInstallDirs)

install(TARGETS citybus citybus-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The HTTP client, loaded by both programs at their first request (runtime/net/http_client.h).
install(TARGETS citybus_http LIBRARY DESTINATION ${CITYBUS_HTTP_LIBRARY_DESTINATION})
# The game's own files: the autopilot's demo mission, for `citybus sim --script`.
install(FILES app/demo.script DESTINATION ${CMAKE_INSTALL_DATADIR}/citybus)
# The content files the window build loads: models, sounds, textures (not their generators).
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citybus/assets
        PATTERN generate EXCLUDE PATTERN CMakeLists.txt EXCLUDE)
install(FILES data/org.citybus.citybus.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.citybus.citybus.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/citybus.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/citybus-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME citybus.png)
endforeach()
install(FILES data/citybus.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME citybus)
set(CPACK_PACKAGE_VENDOR "The citybus developers")
set(CPACK_PACKAGE_CONTACT "The citybus developers <citybus@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bus-driving mission game")
set(CPACK_PACKAGE_DESCRIPTION "Drive a city bus through traffic, carry the passengers from stop to stop and keep to the clock. Also runs headless in a deterministic simulator driven by scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the binary links come from dpkg-shlibdeps; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
include(CPack)
