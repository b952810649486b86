# What `cmake --install` puts in place besides the executable, so desktops find
# the application (desktop entry, hicolor icons, AppStream metainfo), and the
# Debian package CPack makes of that tree.
include(GNUInstallDirs)

set(ZELVANI_APP_ID com.holtvenster.zelvani)
set(zelvani_data ${PROJECT_SOURCE_DIR}/data)

# Installed trees are read by everyone, whatever the installing user's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(FILES ${zelvani_data}/${ZELVANI_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${zelvani_data}/${ZELVANI_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Notifications and launchers look the icon up by the name "zelvani", so every
# size goes into the hicolor theme under that name.
set(zelvani_icon_sizes
    "32x32.png=32x32"
    "128x128.png=128x128"
    "128x128@2x.png=256x256"
    "icon.png=512x512")
foreach(entry IN LISTS zelvani_icon_sizes)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 file)
    list(GET pair 1 size)
    install(FILES ${PROJECT_SOURCE_DIR}/icons/${file}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
            RENAME zelvani.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/zelvani.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the Debian changelog are installed compressed, as
# Debian expects; -n keeps the name and time out, so builds are reproducible.
# The manual page takes its version from the project's one declaration.
find_program(ZELVANI_GZIP gzip REQUIRED)
configure_file(${zelvani_data}/zelvani.1.in ${PROJECT_BINARY_DIR}/data/zelvani.1 @ONLY)
set(doc_source_zelvani.1 ${PROJECT_BINARY_DIR}/data/zelvani.1)
set(doc_source_changelog ${zelvani_data}/changelog)
foreach(doc IN ITEMS zelvani.1 changelog)
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/data/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data
        COMMAND ${ZELVANI_GZIP} -9nc ${doc_source_${doc}} > ${PROJECT_BINARY_DIR}/data/${doc}.gz
        DEPENDS ${doc_source_${doc}}
        COMMENT "Compressing ${doc}"
        VERBATIM)
endforeach()
add_custom_target(zelvani_docs ALL
    DEPENDS ${PROJECT_BINARY_DIR}/data/zelvani.1.gz ${PROJECT_BINARY_DIR}/data/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/data/zelvani.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${zelvani_data}/copyright ${PROJECT_BINARY_DIR}/data/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cmake --build build --target package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvani)
set(CPACK_PACKAGE_VENDOR Holtvenster)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zelvani team <zelvani@holtvenster.com>")
# Debian's synopsis starts neither with an article nor with the package name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop window for the Zelvani web app")
set(CPACK_PACKAGE_INSTALL_DIRECTORY zelvani)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed binaries carry no debug information, nor the compiler's notes
# that strip keeps by default; lintian asks for both.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zelvani.holtvenster.com/)
# The extended description; CPack puts the summary line above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelvani opens on a small start page with a bouncing football, checks that
the Zelvani server answers, and then shows the Zelvani web app in the same
window. It gives the web app desktop notifications and printing through the
desktop's print dialog; links to other sites open in the default browser.")
# dpkg-shlibdeps derives the library packages from the executable itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Links to other sites go to the desktop's default handler, which xdg-open
# finds; the shell falls back to other launchers, so it is not a hard need.
# The web app is Dutch: its text fields are spell-checked with the Dutch
# dictionary when it is installed, and without it in the user's languages
# alone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hunspell-nl")

include(CPack)
