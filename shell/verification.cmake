# Installation and project verification. The directory lists and lookups sit
# in the core library, since the launcher and the device-data readers use
# them; the checks themselves need the project and entry modules.
target_sources(kelt_shell_core PRIVATE
  Environment.cpp Environment.h
  VerificationHook.cpp VerificationHook.h
)
target_sources(kelt_shell PRIVATE
  Verification.cpp Verification.h
  VerificationLines.cpp VerificationLines.h
)
