# The Debian package "quenda": what `cmake --install` puts below the prefix, under /usr.
# Its dependencies are the packages of the shared libraries the programs link, found by
# dpkg-shlibdeps (Qt 6, FFTW, the C++ runtime); libraries loaded at run time (a GPIB or
# another VISA library named in visa.conf) are the user's choice and not named.
# The maintainer and the Debian revision are build settings (tools/package); the
# hardening flags are set for every optimised build (cmake/QuendaTarget.cmake).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUENDA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measurement program for VARO power analyzers and the VEDRA data logger")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QUENDA connects to a VARO1, VARO4 or VARO8 power analyzer over a serial port,
a USB-serial adapter, GPIB or TCP, logs the measured values a run produces,
captures waveforms and their spectra, and manages logging projects on a VEDRA
drive.

quenda-sim is a simulated analyzer on a pseudo-terminal or a TCP port, for
trying the program or testing scripts without an instrument.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUENDA_PACKAGE_RELEASE})
# The desktop entry's icon is looked up in the hicolor theme, whose index.theme no
# library dependency brings into a minimal system.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
