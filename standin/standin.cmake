# One stand-in program, installed under every tool name KELT starts into
# ${CMAKE_BINARY_DIR}/standin-bin (tests and the demo put that on PATH). The
# names are symbolic links: the kernel's process name, which KELT reads as the
# module name, is the name a program was started by.
add_executable(kelt-standin Standin.cpp JournalFormat.h)
kelt_target_defaults(kelt-standin)
target_link_libraries(kelt-standin PRIVATE Qt6::Widgets)

set(KELT_STANDIN_BIN ${CMAKE_BINARY_DIR}/standin-bin CACHE INTERNAL
    "Directory of the stand-in tools")
set(KELT_STANDIN_NAMES
  scriba simora wavel planix librix synthar abelix notepad kdesk kdebug kcable
  qbuild epfit tanlz pinkeep mkimage quvex edifout wir2qdl snl snth schgen
  simprep vhdl)

file(MAKE_DIRECTORY ${KELT_STANDIN_BIN})
# The vendor's timing batch is a command-interpreter script that hands over
# to the stand-in under its own name.
file(WRITE ${KELT_STANDIN_BIN}/runTsim.bat
  "# stand-in for the vendor's timing-simulation batch\n"
  "KELT_STANDIN_TOOL=runTsim.bat exec \"$(dirname \"$(readlink -f \"$0\")\")/kelt-standin\" \"$@\"\n")
file(CHMOD ${KELT_STANDIN_BIN}/runTsim.bat PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_kelt_standin_links
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:kelt-standin>
          ${KELT_STANDIN_BIN}/kelt-standin)
foreach(name IN LISTS KELT_STANDIN_NAMES)
  list(APPEND _kelt_standin_links
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:kelt-standin>
            ${KELT_STANDIN_BIN}/${name})
endforeach()
add_custom_command(TARGET kelt-standin POST_BUILD ${_kelt_standin_links}
                   VERBATIM)
