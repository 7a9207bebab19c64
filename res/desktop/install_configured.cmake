# Run by `cmake --install` and by CPack: the files that name installed paths
# are written for the prefix they are installed under, which only the
# install knows (/usr for the package, /usr/local by default).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(SELVANTORA_PROGRAM "${prefix}/${SELVANTORA_BINDIR}/selvantora")
set(SELVANTORA_LAUNCHER "${prefix}/${SELVANTORA_LIBEXECDIR}/selvantora/selvantora-launch")
set(SELVANTORA_HELP "${prefix}/${SELVANTORA_DATADIR}/selvantora/selvantorahelp.html")
set(staged "${SELVANTORA_OUT}/installed")
file(MAKE_DIRECTORY "${staged}")

configure_file("${SELVANTORA_SOURCE}/org.selvantora.Selvantora.desktop.in"
               "${staged}/org.selvantora.Selvantora.desktop" @ONLY)
configure_file("${SELVANTORA_SOURCE}/selvantora-launch.in" "${staged}/selvantora-launch" @ONLY)
configure_file("${SELVANTORA_SOURCE}/selvantora.1" "${staged}/selvantora.1" @ONLY)
# Packages hold manual pages compressed, and reproducibly so.
execute_process(COMMAND gzip -9nf "${staged}/selvantora.1" COMMAND_ERROR_IS_FATAL ANY)

file(INSTALL "${staged}/org.selvantora.Selvantora.desktop"
     DESTINATION "${prefix}/${SELVANTORA_DATADIR}/applications")
file(INSTALL "${staged}/selvantora-launch"
     DESTINATION "${prefix}/${SELVANTORA_LIBEXECDIR}/selvantora"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
file(INSTALL "${staged}/selvantora.1.gz" DESTINATION "${prefix}/${SELVANTORA_MANDIR}/man1")
