# Debian package: cpack -G DEB in the build directory makes
# kestrin_<version>_<arch>.deb whose dependencies dpkg-shlibdeps works out
# from the libraries the binary links, and the data it reads.
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the X server's fonts and a sample of each")
set(CPACK_PACKAGE_DESCRIPTION
"kestrin lists the names of the fonts an X server offers as push buttons in
a scrolled Motif main window. Pressing a button pops up a dialog whose
message, a sample sentence, is drawn in that font. The pattern, the number
of names asked for and their longest length are X resources of the class
Quillane.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries dpkg-shlibdeps finds (libxcb1 among them: the
# background check's connection of its own): the X server's encoding files,
# which libfontenc reads at run time for the glyph window's charsets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xfonts-encodings")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Files under /etc are the administrator's to edit: dpkg keeps their edits
# on upgrade when they are listed as conffiles.
if(KESTRIN_APPDEFAULTS_DIR MATCHES "^/etc/")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "${KESTRIN_APPDEFAULTS_DIR}/Quillane\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
endif()

# A package of a build without Debian's hardening flags says so when cpack
# makes it (lintian reports hardening-no-bindnow and
# hardening-no-fortify-functions on it).
if(NOT KESTRIN_DEBIAN_BUILDFLAGS)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/CPackUnhardened.cmake
    "message(WARNING \"this build has no Debian hardening flags (KESTRIN_DEBIAN_BUILDFLAGS is off): \"\n"
    "  \"its package is not hardened\")\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackUnhardened.cmake)
endif()

include(CPack)
