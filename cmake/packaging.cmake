# Debian packages through CPack: `cpack -G DEB` in a Release build folder
# configured with -DCMAKE_INSTALL_PREFIX=/usr -DGRIMVALE_GAME_BINDIR=games
# (scripts/build-deb.sh does it all) writes
#   grimvale_<version>_amd64.deb         the game, the runner, the assets, the launcher
#   grimvale-scores_<version>_amd64.deb  the score server, its verifier and its systemd unit
# Their dependencies come from the programs' shared libraries (dpkg-shlibdeps).
set(GRIMVALE_DEB_DIR ${CMAKE_SOURCE_DIR}/dist/debian)
set(GRIMVALE_MAINTAINER "Grimvale maintainers <maintainers@users.noreply.c-seed-482c7362.example>")

# The documentation every Debian package carries: copyright and a changelog
# compressed reproducibly (no name, no time stamp in the gzip header).
find_program(GZIP_PROGRAM gzip)
foreach(component game scores)
  if(component STREQUAL "game")
    set(package grimvale)
  else()
    set(package grimvale-scores)
  endif()
  set(doc_dir ${CMAKE_BINARY_DIR}/deb-doc/${package})
  set(PACKAGE ${package})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${GRIMVALE_DEB_DIR}/changelog.in ${doc_dir}/changelog @ONLY)
  execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${doc_dir}/changelog)
  install(FILES ${doc_dir}/changelog.gz ${GRIMVALE_DEB_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# The unit goes where Debian 12 keeps packaged units, whatever the prefix.
install(FILES ${GRIMVALE_DEB_DIR}/grimvale-scores.service DESTINATION /lib/systemd/system
        COMPONENT scores EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grimvale)
set(CPACK_PACKAGE_VENDOR "Grimvale")
set(CPACK_PACKAGE_CONTACT "${GRIMVALE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so the unit's absolute folder lands in the package too.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game scores)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIMVALE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME grimvale)
set(CPACK_DEBIAN_GAME_FILE_NAME grimvale_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "dark-fantasy side-scrolling action game
A lone knight walks east through a dusky valley of lava pits, hamlets and
dead trees, fighting goblins and orks on the ground and winged beasts in the
sky. Every third level ends in an arena with a big monster. The hero's weapon
follows its life, from a club to a crossbow, and it earns spells.
.
The game's texts are Russian, or English with --lang en. The package also
holds grimvale-headless, the scripted headless runner.")

set(CPACK_DEBIAN_SCORES_PACKAGE_NAME grimvale-scores)
set(CPACK_DEBIAN_SCORES_FILE_NAME grimvale-scores_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION net)
# Its verifier replays a score's recording on the game's own assets.
set(CPACK_DEBIAN_SCORES_PACKAGE_DEPENDS "grimvale (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_SCORES_DESCRIPTION "online score server for the Grimvale game
Keeps the online high-score table that Grimvale players send their scores
to, and serves its page. It listens on 127.0.0.1:8080 and keeps its SQLite
database in /var/lib/grimvale-scores, run by systemd as a user of its own
in a sandbox. A score that comes with the recording of its game is replayed
by grimvale-verify with the game's own rules and marked verified when the
replay ends with the same score.")
# debhelper's unit handling, written out: enabled and started on install.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deb-scripts/scores)
foreach(script postinst prerm postrm)
  file(COPY_FILE ${GRIMVALE_DEB_DIR}/scores-${script} ${CMAKE_BINARY_DIR}/deb-scripts/scores/${script})
endforeach()
set(CPACK_DEBIAN_SCORES_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/deb-scripts/scores/postinst ${CMAKE_BINARY_DIR}/deb-scripts/scores/prerm
    ${CMAKE_BINARY_DIR}/deb-scripts/scores/postrm)
set(CPACK_DEBIAN_SCORES_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
