# The Debian package (scripts/package): both programs, the menu entry and its
# icon, the man page. Runtime libraries are found by dpkg-shlibdeps; the Qt
# plugins and fonts the programs load at run time are named here.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zybl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zybl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zyblctl.1.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/zyblctl.1 > ${CMAKE_CURRENT_BINARY_DIR}/zyblctl.1.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/zyblctl.1)
add_custom_target(zybl_manpage ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zyblctl.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zyblctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Packaging installs only what is built for it, never the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME zybl)
set(CPACK_PACKAGE_VENDOR "Corvane Software")
set(CPACK_PACKAGE_CONTACT "Corvane Software <support@corvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Inpatient medical records and ward administration (Qt)")
set(CPACK_PACKAGE_DESCRIPTION "A desktop inpatient medical-record and ward-administration system for small hospitals:
electronic cases, prescriptions, monitoring charts, examination sheets, admission, beds, fees and
certificates, on an embedded SQLite database or a shared PostgreSQL one. Simplified Chinese interface.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY zybl)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "poppler-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
