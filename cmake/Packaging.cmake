# Installation and the Debian package (cpack -G DEB, or the "package" target).
#
# Programs go to /usr/bin; what they read to /usr/share/vortana, where they find it from their own
# folder ("../share/vortana/templates"), so a build folder keeps working with "templates" beside the
# programs. The desktop files follow the freedesktop layout; the system settings file is the XDG one
# the programs read (/etc/xdg/Kirabune/Vortana/Kyo3.1.conf).
include(GNUInstallDirs)

set(VT_PACKAGE_NAME vortana)
set(VT_APP_ID jp.kirabune.vortana)
set(VT_PACKAGE_MAINTAINER "Kirabune <support@kirabune.jp>" CACHE STRING "Maintainer field of the Debian package")
set(VT_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/${VT_PACKAGE_NAME})
set(VT_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS VTKyo vortana VTFix VTInit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/templates/ DESTINATION ${VT_SHARE_DIR}/templates
        FILES_MATCHING PATTERN "*.mdb")
# The 2023 addendum, for "vortana update /usr/share/vortana/reference/2023".
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/reference/2023/ DESTINATION ${VT_SHARE_DIR}/reference/2023
        FILES_MATCHING PATTERN "*.csv")

install(FILES ${VT_PACKAGING_DIR}/desktop/${VT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VT_PACKAGING_DIR}/desktop/${VT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VT_PACKAGING_DIR}/desktop/vortana.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${VT_PACKAGING_DIR}/icons/vortana.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VT_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${VT_PACKAGING_DIR}/icons/vortana-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VT_APP_ID}.png)
endforeach()
install(FILES ${VT_PACKAGING_DIR}/Kyo3.1.conf DESTINATION /etc/xdg/Kirabune/Vortana)
# A first package closes no bug report.
install(FILES ${VT_PACKAGING_DIR}/lintian/vortana DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

# Manual pages and the package's changelog, compressed as Debian wants them (no name or time stamp).
set(VT_MAN_PAGES VTKyo vortana VTFix VTInit)
set(VT_COMPRESSED)
foreach(page ${VT_MAN_PAGES})
    set(out ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND sh -c "gzip -9n < '${PROJECT_SOURCE_DIR}/docs/man/${page}.1' > '${out}'"
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.1 VERBATIM)
    list(APPEND VT_COMPRESSED ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(VT_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${VT_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9n < '${VT_PACKAGING_DIR}/debian/changelog' > '${VT_CHANGELOG}'"
    DEPENDS ${VT_PACKAGING_DIR}/debian/changelog VERBATIM)
add_custom_target(vt_package_files ALL DEPENDS ${VT_COMPRESSED} ${VT_CHANGELOG})
install(FILES ${VT_CHANGELOG} ${VT_PACKAGING_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VT_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VT_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Kirabune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "nutrition calculation for institutional food service
Vortana V3 (ヴォルタナ栄養計算編) computes the nutrients of recipes (foods) and set
menus for dietitians in hospitals, schools, care homes and food development:
nutrients per serving and per set menu, food-group summaries, and diabetic and
renal exchange units, printed as PDF reports.
.
It keeps an ingredient master seeded with the Standard Tables of Food
Composition in Japan 2020 (eighth revision), a food library and a set-menu
library in SQLite databases, exchanges documents between installations as
export files, and backs up and restores its data in one file.
.
The package holds the window program VTKyo, the command line vortana and the
maintenance programs VTFix and VTInit.")
# The libraries the programs link come from dpkg-shlibdeps; what they load or call at run time is
# named here: the SQLite driver and the window system plugins of Qt, the CMaps and Japanese fonts the
# PDF viewers need for the reports, and xdg-open for opening them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, poppler-data, fonts-ipafont-gothic, fonts-ipafont-mincho, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VT_PACKAGING_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
