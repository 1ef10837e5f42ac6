# The releases: on Linux a Debian package (cd build/... && cpack -G DEB), on Windows a zip of the
# two programs with the licence and a README for Windows users (cd build/windows && cpack -G ZIP).

set(CPACK_PACKAGE_NAME vorlind)
set(CPACK_PACKAGE_VENDOR "Vorlind")
set(CPACK_PACKAGE_CONTACT "Vorlind developers <vorlind@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_PACKAGE_FILE_NAME vorlind-${PROJECT_VERSION}-win64)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/stb_vorbis-LICENSE.txt
            DESTINATION .)
    # As Notepad reads it, the oldest too: CRLF line ends, and a byte order mark so that the
    # Hungarian letters are taken as UTF-8 and not as the code page's.
    set(readme ${PROJECT_SOURCE_DIR}/window/win32/README.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
    file(READ ${readme} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    string(ASCII 239 187 191 byteOrderMark)
    file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${byteOrderMark}${text}")
    install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
else()
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair the header of TVC tape files (.cas)")
    set(CPACK_PACKAGE_DESCRIPTION
        "Checks every TVC CAS tape file in a folder and rewrites the five header
bytes that state its length where they are wrong, so that a WAV recording
made from it loads. A window for one folder (vorlind) and a command-line
checker for whole archives (vorlind-check).")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's own texts in Hungarian, and letters of the widths the window was drawn for.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation2")

    # Debian's policy: the licence in machine-readable form, the changelog and the manual pages
    # compressed, with no time stamp so that two builds give the same bytes.
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/vorlind)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc})
    vorlind_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz ${doc})
endif()

include(CPack)
