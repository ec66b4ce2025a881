# Where `cmake --install` puts KELT, by the GNU install directories: the
# program in BINDIR, its help file in DATADIR/kelt, and the stand-in tools and
# the demo generator in LIBEXECDIR/kelt, a directory of their own that is on
# nobody's PATH unless put there.
include(GNUInstallDirs)

set(KELT_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kelt)
set(KELT_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/kelt)
set(KELT_INSTALL_STANDINDIR ${KELT_INSTALL_LIBEXECDIR}/standin)

# The installed program finds its data directory from its own place, so the
# installed tree can be moved (or staged for a package) as a whole.
file(RELATIVE_PATH KELT_DATADIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/kelt)
file(RELATIVE_PATH KELT_STANDINDIR_FROM_LIBEXECDIR
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kelt
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kelt/standin)

# Every directory an install creates is world-readable, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
