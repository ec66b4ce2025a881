// The program's start-up sets both option records through its defaults
// hooks, in the start-up order.
#include "ImplementationFixture.h"

#include "core/StartupHooks.h"
#include "implement/ImplementationDefaults.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

TEST(ImplementationDefaults, StartUpSetsBothRecords) {
  ImplementationProject project({"QF1700", "7032", "PC44", "-10"}, "top.1",
                                "[settings]\r\nepld_signature=ZZ9\r\n");
  // Each value here and in the next record differs from the one expected after start-up, so a
  // field that the defaults miss would show.
  ImplementationOptions() = {4, 4, 0, 1, 0, 1, 1, 1, 0, 0};
  EpldOptions() = {true, true, 1, "old", 1, 1, 1};

  // Installing only registers the hooks; the records change when RunModuleDefaults calls them. The
  // signature comes from KELT.INI.
  InstallImplementationDefaults();
  RunModuleDefaults();

  EXPECT_EQ(ImplementationOptions(),
            (ImplementationOptionsRecord{2, 2, 1, 0, 1, 0, 0, 0, 1, 2}));
  EXPECT_EQ(EpldOptions(),
            (EpldOptionsRecord{false, false, 0, "ZZ9", 0, 0, 0}));
  // The hooks are global, so they are emptied again for the tests that follow.
  SetModuleDefaultsHook(ModuleDefaults::ImplementationOptions, {});
  SetModuleDefaultsHook(ModuleDefaults::EpldOptions, {});
}

} // namespace
} // namespace kelt::test
