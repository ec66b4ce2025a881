// What the program's module set-up plugs into start-up: after it, the
// start-up defaults step resets every option record, and the EPLD options
// take the signature of the project's KELT.INI.
#include "app/InstallModules.h"
#include "core/StartupHooks.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "synth/SynthesisOptions.h"
#include "tests/implement/ImplementationFixture.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

TEST(InstallModules, StartUpDefaultsResetEveryOptionRecord) {
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"}, "top.1",
                                "[settings]\r\nepld_signature=ZZ9  \r\n");
  // Values a previous project could have left behind.
  ImplementationOptions() = {4, 4, 0, 1, 0, 1, 1, 1, 0, 0};
  EpldOptions() = {true, true, 1, "old", 1, 1, 1};
  SynthesisOptions() = {0, 0, 3, 1, 7, 0, 0, 0};
  SynthesisAdvancedOptions() = {
      1, 0, 1, "ent", "p", "q", "t", "v", HIER_DISSOLVE_POST, 5};

  InstallModules();
  RunModuleDefaults();

  EXPECT_EQ(ImplementationOptions(), ImplementationOptionsRecord{});
  EXPECT_EQ(EpldOptions(),
            (EpldOptionsRecord{false, false, 0, "ZZ9", 0, 0, 0}));
  EXPECT_EQ(SynthesisOptions(), SynthesisOptionsRecord{});
  EXPECT_EQ(SynthesisAdvancedOptions().hierarchy, HIER_MAINTAIN);
  EXPECT_EQ(SynthesisAdvancedOptions().iterations, 1);
  EXPECT_EQ(SynthesisAdvancedOptions().voltage, "");
}

} // namespace
} // namespace kelt::test
