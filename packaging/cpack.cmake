# The Debian package, made by CPack from the install rules of the whole
# tree. Its paths are the configured ones (the shell files that wox names,
# the program that the user unit starts), so it is made from a tree
# configured for /usr: packaging/build_package.sh does that, with Debian's
# build flags, and packaging/tests/package_test.py checks what it makes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "wox maintainers <maintainers@users.noreply.c-seed-ce2b0b14.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "directory jumper and key-press stopwatch")
# The summary is the first line; CPack indents the rest and marks its
# empty line as Debian's control format wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
wox takes you to a directory when you type the beginning of its name, from
an index of the tree that it rebuilds on demand or daily through a systemd
user timer. Shell integration for bash, zsh, fish and POSIX shells (dash,
ksh93, mksh, busybox ash), and completion for bash, zsh and fish, are
included.

zeltomar times the intervals between key presses in a full-screen text
layout.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian wants manual pages and the changelog compressed, which install
# rules for any prefix need not do.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_docs.cmake)
include(CPack)
