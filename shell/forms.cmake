target_sources(kelt_forms PRIVATE
  WindowUtilities.cpp WindowUtilities.h
)
target_link_libraries(kelt_forms PUBLIC kelt_shell_core)
