# The Debian package (`cpack --config <build>/CPackConfig.cmake`): the app under
# /usr/lib/gridwren with the DuckDB library it was built against beside it,
# /usr/bin/gridwren, the desktop entry and the file types. Library dependencies
# come from dpkg-shlibdeps; the packages the app needs at run time without
# linking them are named here.
include(GNUInstallDirs)
set(GW_PACKAGE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/gridwren)

set_target_properties(gridwren PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS gridwren RUNTIME DESTINATION ${GW_PACKAGE_LIBDIR})
install(FILES ${DuckDB_LIBRARY} DESTINATION ${GW_PACKAGE_LIBDIR})
install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  file(CREATE_LINK ../lib/gridwren/gridwren \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/gridwren SYMBOLIC)")

set(GW_DESKTOP_ENTRY ${GRIDWREN_IDENTIFIER}.desktop)
file(READ ${CMAKE_CURRENT_LIST_DIR}/${GW_DESKTOP_ENTRY}.in entry)
string(REPLACE "@BINARY@" "gridwren" entry "${entry}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/${GW_DESKTOP_ENTRY} "${entry}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GW_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/gridwren-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME gridwren.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridwren)
set(CPACK_PACKAGE_VENDOR "${GRIDWREN_PRODUCT_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn web pages and data files into tables and ask them questions")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIDWREN_PRODUCT_NAME} <support@gridwren.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/third_party/duckdb/lib)
# Without a colour emoji font the app's texts show empty boxes where emoji stand.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji")
include(CPack)
