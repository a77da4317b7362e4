# `cmake --install`: the client (component client) and the local services (component services), laid out
# with GNUInstallDirs so that the program finds its content in ../share/quorumatic; `cpack -G DEB` makes one
# Debian package of each. Tests, benchmarks, fuzz targets and build-time tools are never installed.
include(GNUInstallDirs)

# "bin" or "games" (relative to the prefix): where the programs go.
set(QUOR_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder of the installed programs (bin or games)")
set(quor_datadir ${CMAKE_INSTALL_DATADIR}/quorumatic)

install(TARGETS Quorumatic QuorUpd srftool RUNTIME DESTINATION ${QUOR_INSTALL_BINDIR} COMPONENT client)

# The content the build folder holds (the fonts always; art, music, voices, effects and the filter once the
# content tool has written them), and the defaults a user's first start copies.
foreach(folder Fonts Srf Music Sfx Voice Filter)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder} DESTINATION ${quor_datadir} COMPONENT client OPTIONAL
            FILES_MATCHING PATTERN "*.srf" PATTERN "*.SRF" PATTERN "*.ttf")
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/local-ads DESTINATION ${quor_datadir} COMPONENT client OPTIONAL
        PATTERN "*.upd" EXCLUDE PATTERN "*.sig" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/install/Quor.ini ${CMAKE_SOURCE_DIR}/data/install/WinLog.ini
        DESTINATION ${quor_datadir} COMPONENT client)

install(FILES ${CMAKE_SOURCE_DIR}/data/install/quorumatic.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
# The man page and the packages' change log are installed compressed, as Debian wants them.
set(quor_docs ${CMAKE_BINARY_DIR}/install-docs)
add_custom_command(OUTPUT ${quor_docs}/Quorumatic.6.gz ${quor_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quor_docs}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/install/Quorumatic.6 > ${quor_docs}/Quorumatic.6.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/install/changelog > ${quor_docs}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/install/Quorumatic.6 ${CMAKE_SOURCE_DIR}/data/install/changelog
    COMMENT "Compressed man page and change log")
add_custom_target(quor_install_docs ALL DEPENDS ${quor_docs}/Quorumatic.6.gz ${quor_docs}/changelog.gz)
install(FILES ${quor_docs}/Quorumatic.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT client)
foreach(component client services)
    set(package quorumatic)
    if(component STREQUAL "services")
        set(package quorumatic-services)
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/data/install/copyright ${quor_docs}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
foreach(size 48 128 256)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quorumatic.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT client)
endforeach()

# The local services: a player's machine carries no server unless this package is wanted.
foreach(service quorweb quorlocal zirezir)
    if(TARGET ${service})
        install(TARGETS ${service} RUNTIME DESTINATION ${QUOR_INSTALL_BINDIR} COMPONENT services)
    endif()
endforeach()

set(CPACK_PACKAGE_NAME quorumatic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillwave")
set(CPACK_PACKAGE_CONTACT "Quorumatic developers <quorumatic@example.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL client services)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps the games section for programs in /usr/games.
if(QUOR_INSTALL_BINDIR STREQUAL "games")
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME quorumatic)
# Each description's first line is its package's synopsis.
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "live multiplayer word game played as an animated show
The desktop client of Quorumatic: players make phrases from the letters of an
acronym, vote on them and chat in IRC game rooms, hosted by a server-side game
host.")
# The system faces the fonts table names.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_SERVICES_PACKAGE_NAME quorumatic-services)
set(CPACK_DEBIAN_SERVICES_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICES_DESCRIPTION "local services for the Quorumatic client
The account web server, the local service starter and the game host that let
the Quorumatic client play on one machine without Internet servers.")
set(CPACK_DEBIAN_SERVICES_PACKAGE_DEPENDS "ngircd")
include(CPack)
