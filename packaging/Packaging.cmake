# Installed layout, under any prefix:
#   lib/quirebook/bin/quirebook        the program
#   lib/quirebook/Resources/           found beside the folder that holds the program
#   bin/quirebook                      relative symlink to ../lib/quirebook/bin/quirebook
#   share/applications, share/icons/hicolor, share/metainfo
#   share/man/man1/quirebook.1.gz      the manual page
#   share/doc/quirebook/               copyright (machine-readable) and changelog.gz
# plus a Debian package built from the same rules with CPack.

set(QUIREBOOK_APP_ID "example.quirebook.Quirebook")
set(QUIREBOOK_APP_DIR "lib/quirebook")
set(QUIREBOOK_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS quirebook RUNTIME DESTINATION ${QUIREBOOK_APP_DIR}/bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/Shutter.wav DESTINATION ${QUIREBOOK_APP_DIR}/Resources)

# The link is made in the build tree and installed as a link, so that it is relative under every
# prefix and DESTDIR, and CPack packs it unchanged.
set(QUIREBOOK_LINK_DIR ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${QUIREBOOK_LINK_DIR})
file(CREATE_LINK ../${QUIREBOOK_APP_DIR}/bin/quirebook ${QUIREBOOK_LINK_DIR}/quirebook SYMBOLIC)
install(FILES ${QUIREBOOK_LINK_DIR}/quirebook DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/resources/quirebook.desktop DESTINATION share/applications)
foreach(size ${QUIREBOOK_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${size}x${size}/quirebook.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quirebook.svg DESTINATION share/icons/hicolor/scalable/apps)

# The metainfo names the web site that this build was configured with.
file(READ ${PROJECT_SOURCE_DIR}/resources/${QUIREBOOK_APP_ID}.metainfo.xml QUIREBOOK_METAINFO)
string(REPLACE "<url type=\"homepage\">https://quirebook.example/</url>"
    "<url type=\"homepage\">${QUIREBOOK_WEB_SITE_ADDRESS}</url>" QUIREBOOK_METAINFO "${QUIREBOOK_METAINFO}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/${QUIREBOOK_APP_ID}.metainfo.xml
    CONTENT "${QUIREBOOK_METAINFO}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/resources/${QUIREBOOK_APP_ID}.metainfo.xml)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QUIREBOOK_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog are installed compressed, as Debian keeps them; gzip -n leaves the
# time stamp out, so that the same sources give the same package.
function(qb_install_gzipped source installed_name destination)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/${installed_name}.gz)
    execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${compressed} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()

qb_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/quirebook.1 quirebook.1 share/man/man1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
qb_install_gzipped(${CMAKE_BINARY_DIR}/packaging/changelog changelog share/doc/quirebook)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION share/doc/quirebook)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quirebook)
set(CPACK_PACKAGE_VENDOR "Quirebook developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of the books you own")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quirebook keeps a catalogue of the books a person owns: the title, the
authors, the medium, whether it has been read and a short summary. The
list can be searched, sorted, printed, exported as a text file and
pictured as a JPEG on the Desktop.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUIREBOOK_WEB_SITE_ADDRESS})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quirebook developers <${QUIREBOOK_AUTHOR_MAIL_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening the web site and the mail address goes through xdg-open; Qt's translations put the standard
# dialogs in the user's language (without them they stay English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
# dpkg-shlibdeps finds the libraries (Hunspell's among them); these are what no library names: the
# dictionary that spell checking falls back on, and the platform plugins without which no window shows,
# which the Qt libraries only recommend.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-en-us, qt6-qpa-plugins")
include(CPack)
