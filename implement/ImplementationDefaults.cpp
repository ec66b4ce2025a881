// Installing the implementation options' start-up defaults.
#include "ImplementationDefaults.h"

#include "core/StartupHooks.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"

namespace kelt {

// Registers one initialiser for each of the two option records with the start-up hooks; neither
// initialiser is called directly here.
void InstallImplementationDefaults() {
  SetModuleDefaultsHook(ModuleDefaults::ImplementationOptions,
                        InitImplementationOptions);
  SetModuleDefaultsHook(ModuleDefaults::EpldOptions, StartEPLDOptions);
}

} // namespace kelt
