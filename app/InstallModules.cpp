// Plugging every module into the shell.
#include "InstallModules.h"

#include "entry/DeviceData.h"
#include "entry/InstallDesignEntry.h"
#include "flow/FlowMonitor.h"
#include "implement/ImplementationDefaults.h"
#include "implement/InstallImplementation.h"
#include "provenance/InstallProvenance.h"
#include "provenance/WhatMadeThisDialog.h"
#include "resultcache/StepCache.h"
#include "simulate/InstallSimulation.h"
#include "synth/Synthesis.h"
#include "verify/Verification.h"

namespace kelt {

// A module that is not listed leaves its hooks empty: its buttons then say
// that the feature is not available.
void InstallModules() {
  // --- module set-up, in no particular order -----------------------------
  InstallVerification();             // start-up checks, project verification
  InstallDeviceDataLoader();         // part table from partlist.kdv
  InstallDesignEntry();              // Design Entry button, browse dialog
  flow::InstallFlow();               // step states, run record, history
  InstallSimulation();               // simulation and waveform buttons
  InstallImplementationDefaults();   // FPGA and EPLD option records
  InstallImplementation();           // Tools menu: implementation, download
  InstallSynthesis();                // synthesis defaults, entity name hook
  provenance::InstallProvenance();   // a statement beside each product made
  resultcache::InstallResultCache(); // products restored instead of re-run
  provenance::InstallWhatMadeThisWindow(); // "What made this?" window
  // --- end of module set-up ----------------------------------------------
}

} // namespace kelt
