# Help routing is used by logic and forms alike, so it lives in the core.
target_sources(kelt_shell_core PRIVATE
  Help.cpp Help.h
)
