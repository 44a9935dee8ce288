# The Debian package, made by CPack (scripts/package.sh): velloran_<version>_<arch>.deb. Its
# dependencies are computed from the shared libraries the program links (dpkg-shlibdeps); Qt's
# X11 platform plugin comes with libqt6gui6, one of them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velloran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for writing HTML pages by hand")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Velloran maintainers <maintainers@users.noreply.c-seed-6d53ad89.example>" CACHE STRING
    "The package's Maintainer field")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own words (dialogs, message boxes' buttons) in the user's language; no library links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description under the summary line; CPack indents it as dpkg wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velloran is a small desktop editor for web pages written in plain HTML. Its
main window holds one document window per page; each starts from a page
skeleton and has a toolbar whose buttons put the usual tags at the caret or
round the selected text. Pages are plain text files, kept byte for byte as
they were read, and can be printed on any printer of the system.")
include(CPack)
