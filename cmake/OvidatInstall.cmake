# The installed layout (docs/installation.md), relocatable under any prefix:
#   bin/ovidat, bin/ovidat-cli, bin/tavro-centre
#   lib/ovidat/libovidat-crypto-provider.so        the crypto provider (loaded at run time)
#   share/ovidat/ovidat-deployment.ini             the installation's deployment values
#   share/ovidat/sample-templates/                 templates for a reference centre's data
#   share/applications/ovidat.desktop, share/icons/hicolor/48x48/apps/ovidat.png
#   share/man/man1/ovidat-cli.1.gz, tavro-centre.1.gz, ovidat.1.gz
#   lib/systemd/system/tavro-centre.service
# share/ovidat marks the layout: an installed program keeps its database, working files
# and logs in the user's XDG folders, never beside its executables.
include(GNUInstallDirs)

install(TARGETS ovidat-cli tavro-centre RUNTIME DESTINATION bin)
if(TARGET ovidat)
  install(TARGETS ovidat RUNTIME DESTINATION bin)
endif()
install(TARGETS ovidat_crypto_provider LIBRARY DESTINATION lib/ovidat NAMELINK_SKIP)
install(FILES "${CMAKE_SOURCE_DIR}/resources/deployment/ovidat-deployment.ini" DESTINATION share/ovidat)
install(FILES
    "${CMAKE_SOURCE_DIR}/tests/data/templates/small.xml"
    "${CMAKE_SOURCE_DIR}/tests/data/templates/rich.xml"
    "${CMAKE_SOURCE_DIR}/tests/data/templates/detailing.xml"
  DESTINATION share/ovidat/sample-templates)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/desktop/ovidat.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/logo.png" DESTINATION share/icons/hicolor/48x48/apps
  RENAME ovidat.png)
# Manual pages are installed compressed, as man expects them under /usr/share/man; gzip -9n
# stores no name or time, so every build writes the same bytes.
set(ovidat_man_archives)
foreach(page IN ITEMS ovidat ovidat-cli tavro-centre)
  set(page_source "${CMAKE_SOURCE_DIR}/packaging/man/${page}.1")
  set(page_archive "${CMAKE_BINARY_DIR}/man/${page}.1.gz")
  add_custom_command(OUTPUT "${page_archive}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip "${page_source}" "${page_archive}"
    DEPENDS "${page_source}" VERBATIM)
  list(APPEND ovidat_man_archives "${page_archive}")
endforeach()
add_custom_target(ovidat_man_pages ALL DEPENDS ${ovidat_man_archives})
install(FILES ${ovidat_man_archives} DESTINATION share/man/man1)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/systemd/tavro-centre.service" DESTINATION lib/systemd/system)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" DESTINATION share/doc/ovidat)

# The Debian package (scripts/package): the same install tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovidat)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Ovidat")
set(CPACK_PACKAGE_CONTACT "Ovidat developers <ovidat@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workstation for state statistical reports")
# The summary above is the first line; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ovidat prepares the state statistical reports an organisation owes
and submits them, signed and encrypted, to the authority's receiving centre.
It keeps form templates, reports and tickets in an embedded Firebird database
or on a Firebird server shared by an office. The package holds the desktop
program, the command-line tool ovidat-cli and the reference receiving centre
tavro-centre (with a systemd unit).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the embedded Firebird engine, the fonts of the printed
# copy and Qt's platform plugins; LibreOffice only converts the xls export.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
