# Installation on Linux: the programs and the sample in a folder of their own
# (the open dialog starts in the program's folder, where the sample is),
# links to them on the PATH, the desktop entry, the icon in the hicolor
# theme, the AppStream record and the licence. Destinations are relative to
# the prefix, which is "/" unless given: `cmake --install build` installs into
# /opt/mra and /usr, `--prefix DIR` into DIR/opt/mra and DIR/usr.
# `cpack` builds a Debian package of the same files.

if(WIN32 OR NOT MRA_BUILD_GUI)
  return()
endif()

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install prefix" FORCE)
endif()

set(MRA_PROGRAM_DIR opt/mra)
install(TARGETS mra mra-cli RUNTIME DESTINATION ${MRA_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/sample.csv ${CMAKE_SOURCE_DIR}/examples/new_stores.csv ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${MRA_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide DESTINATION ${MRA_PROGRAM_DIR})

# Relative links, right in any prefix.
foreach(program mra mra-cli)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/usr/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/usr/bin\")
    file(CREATE_LINK ../../${MRA_PROGRAM_DIR}/${program} \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../../${MRA_PROGRAM_DIR}/${program}\")")
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/mra.desktop DESTINATION usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/mra.metainfo.xml DESTINATION usr/share/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION usr/share/icons)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION usr/share/doc/mra RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION usr/share/licenses/mra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KVT-MRA maintainers <maintainers@kvt-mra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "重回帰分析A: simple multiple regression of a data file into a CSV report")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Japanese texts of Qt's dialogs, a Japanese font, the opener of the report.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk, xdg-utils")
include(CPack)
