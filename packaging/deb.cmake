# The Debian package: `cpack -G DEB` in a Release build folder (tools/package_test.sh builds, installs and
# checks one). Its dependencies come from dpkg-shlibdeps reading the program, plus what it opens at run
# time: the font package the game draws its interface with (the package leaves out the bundled copy of
# DejaVu Sans) and the GL loaders.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tractor")
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_CONTACT "Vantrel <games@vantrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a tractor through farm levels")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Everything but the bundled font and the licence, which the copyright file carries in the form Debian reads.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL game package)

set(CPACK_DEBIAN_PACKAGE_NAME "tractor")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantrel.org/tractor")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond what the program links: the font, and the GL loaders SDL opens at run time (EGL for Wayland and
# the headless driver, GLX on X11), which bring Mesa's drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1, libgl1")
# The long description under the summary line, in paragraphs; CPack indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pick a tractor and drive it through ten levels before the countdown runs
out: park in a marked zone until the gauge fills, pass a chain of
checkpoints, or tow a car after a short cutscene. Won levels pay coins
that buy further tractors in the garage. Every level draws its
environment at random: autumn, summer or winter with falling snow, by
day or by night.

Keyboard, mouse and game controllers all drive; every key can be
rebound. The game needs OpenGL ES 3.")

# What only the package holds: the copyright file and the changelog, compressed as Debian keeps it.
set(deb_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${deb_changelog}
  COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/deb/changelog > ${deb_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/deb/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(deb_changelog ALL DEPENDS ${deb_changelog})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/deb/copyright ${deb_changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT package EXCLUDE_FROM_ALL)

include(CPack)
