# The help file goes beside the program, where start-up looks for it.
set(KELT_HELP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/kelt.HLP CACHE INTERNAL "")
set(KELT_HELP_FILE ${CMAKE_BINARY_DIR}/app/kelt.HLP CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${KELT_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${KELT_HELP_SOURCE} ${KELT_HELP_FILE}
  DEPENDS ${KELT_HELP_SOURCE}
  COMMENT "Copying the help file beside the program")
add_custom_target(kelt_help_file ALL DEPENDS ${KELT_HELP_FILE})
