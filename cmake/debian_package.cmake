# The Debian package, made by CPack's DEB generator from what `cmake --install` installs
# (scripts/package runs it): the runtime libraries found by dpkg-shlibdeps, a postinst that
# makes the system account and its folders and links the metrics for the node exporter (a
# trigger on its textfile folder does it when that comes later), and nothing of the build
# machine's own.

set(CPACK_GENERATOR DEB)
# Installed with DESTDIR, so that the install's prefix is /usr (the service names
# /usr/bin/tablegrowth), not CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_NAME tablegrowth)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TABLEGROWTH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TABLEGROWTH_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tablegrowth_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The postinst makes the account with adduser.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/postinst" "${PROJECT_SOURCE_DIR}/packaging/prerm"
    "${PROJECT_SOURCE_DIR}/packaging/postrm" "${PROJECT_SOURCE_DIR}/packaging/triggers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily row counts and growth of the tables of a MySQL schema")
# CPack puts the summary first and indents these lines, an empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tablegrowth counts the rows of every base table of one MySQL or MariaDB
schema exactly, once a day, and records each table's growth in a table of
that schema. tablegrowth-report shows which tables grow: in a terminal, as a
web page, as CSV and as figures for the Prometheus node exporter.

A systemd service and timer are included; the timer is not enabled until the
operator has written /var/lib/tablegrowth/app.yml.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# Only the files the package owns: the folders above them belong to the system.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
