# `cmake --install` and the .deb (`cpack -G DEB` in the build folder): the binary, its assets in
# share/otlak/assets (where an installed otlak looks, beside ../share from its bin folder), a
# desktop entry, hicolor icons drawn by the web icons' tool and AppStream metadata.
include(GNUInstallDirs)
set(OTLAK_APP_ID org.otlak.Otlak)

install(TARGETS otlak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/otlak/assets)
install(FILES install/${OTLAK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(install/${OTLAK_APP_ID}.metainfo.xml ${OTLAK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${OTLAK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(_icons "${CMAKE_CURRENT_BINARY_DIR}/hicolor")
set(_icon_files)
foreach(size 48 64 128 256)
  list(APPEND _icon_files "${_icons}/${size}x${size}/apps/${OTLAK_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${_icon_files}
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-icons" --hicolor "${_icons}" ${OTLAK_APP_ID}
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-icons" VERBATIM)
add_custom_target(otlak_icons ALL DEPENDS ${_icon_files})
install(DIRECTORY "${_icons}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME otlak)
set(CPACK_PACKAGE_VENDOR "The Otlak developers")
set(CPACK_PACKAGE_CONTACT "The Otlak developers <otlak@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-driven 3D farming game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a farmer across two farms: cut grass and trees, fish, feed the
animals, carry milk to the sell car, buy upgrades and finish each level's tasks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends: from dpkg-shlibdeps over the binary
# The window's GL drivers are loaded at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
include(CPack)

# The package as a user installs it (tools/package-check): not of a sanitizer build, which no one
# ships.
find_program(OTLAK_DPKG_DEB dpkg-deb)
if(OTLAK_TESTS AND OTLAK_DPKG_DEB AND NOT OTLAK_SANITIZE)
  enable_testing()
  add_test(NAME package.installs-and-runs
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tools/package-check" "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(package.installs-and-runs PROPERTIES TIMEOUT 300)
endif()
