# The Debian package: `cpack -G DEB` in a build tree (scripts/package.sh does
# it) installs everything into a staging tree under /usr and packs it. The
# run-time dependencies (Qt 6, libxdo, the X11 libraries, the C and C++
# libraries) are read off the programs by dpkg-shlibdeps, so they always
# name the libraries the build really linked.
set(CPACK_PACKAGE_NAME kelt)
set(CPACK_PACKAGE_VENDOR "KELT developers")
set(CPACK_PACKAGE_CONTACT "KELT developers <kelt-dev@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "design flow manager for programmable logic devices")
set(CPACK_PACKAGE_DESCRIPTION
    "KELT (shown as Corvat Quillon) runs the design flow of a programmable
logic design from one window: design entry, functional and timing
simulation, implementation, download and waveform analysis. For each step
it checks that the project is ready, writes the input files of the design
tools, starts them and judges their logs.
.
The design tools are not part of this package. Stand-in tools and a
generator of a demo installation, for trying the program out, are kept in
/usr/libexec/kelt, off the PATH.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The run history's SQLite driver is a Qt plug-in, loaded at run time and so
# not seen by dpkg-shlibdeps; the libraries found are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
