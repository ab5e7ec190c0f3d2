# What `cmake --install` puts on the system, and the Debian package built from it by `cpack`.
#
#   bin/zelvo                                          the program
#   share/applications/org.zelvo.Zelvo.desktop         menu entry
#   share/icons/hicolor/scalable/apps/org.zelvo.Zelvo.svg
#   share/metainfo/org.zelvo.Zelvo.metainfo.xml        AppStream metadata
#   share/man/man1/zelvo.1.gz                          manual page
#   share/doc/zelvo/copyright, changelog.gz            licence, release notes
#
# The application id must match the name the program gives itself with
# QGuiApplication::setDesktopFileName(), or Wayland shells cannot find its icon.

include(GNUInstallDirs)

set(ZELVO_APP_ID org.zelvo.Zelvo)
set(zelvo_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)

install(TARGETS zelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${zelvo_packaging_dir}/${ZELVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${zelvo_packaging_dir}/${ZELVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${zelvo_packaging_dir}/${ZELVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright)

# Debian ships manual pages and change logs compressed; -n keeps the archive free of a
# timestamp so that rebuilds give the same bytes.
find_program(ZELVO_GZIP gzip REQUIRED)
function(zelvo_install_gzipped source destination)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${ZELVO_GZIP} -9n -c ${source} > ${compressed}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(zelvo_gzip_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
zelvo_install_gzipped(${zelvo_packaging_dir}/zelvo.1 ${CMAKE_INSTALL_MANDIR}/man1)
zelvo_install_gzipped(${zelvo_packaging_dir}/changelog ${CMAKE_INSTALL_DOCDIR})

# Debian package: zelvo_1.0_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zelvo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor of packet rates per network interface")
# Extended description: CPack indents each line for the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "Zelvo shows, in one small window, a scrolling table with one row per refresh\n"
    "interval: the time of day and, for every network interface, the packets per\n"
    "second received and transmitted since the previous reading.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvo developers <zelvo@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries (with the X11 platform plugin, which ships in libqt6gui6) come from
# dpkg-shlibdeps. No linker dependency names what is loaded at run time: a font, and the
# cursor library that Qt's X11 plugin opens for the desktop's cursor theme.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libxcursor1")
# Native Wayland windows (and with them the icon in Wayland shells); without it Qt falls back
# to X11 through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
