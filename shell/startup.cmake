# Start-up sequence.
target_sources(kelt_shell PRIVATE
  Startup.cpp Startup.h
)
