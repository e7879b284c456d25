# What `cmake --install` (and `make install`, and the Debian package) puts where, by the GNU
# directory names: a packager moves the program with -DCMAKE_INSTALL_BINDIR=games, the whole
# tree with CMAKE_INSTALL_PREFIX, and stages it with DESTDIR.
include(GNUInstallDirs)

set(QUINZELOT_APP_ID org.quinzelot.Quinzelot)
option(QUINZELOT_INSTALL_LICENSE "Install LICENSE with the docs (a distribution may ship its own)"
       ON)

install(TARGETS quinzelot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES data/${QUINZELOT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${QUINZELOT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES data/quinzelot.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES README.md NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(QUINZELOT_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
