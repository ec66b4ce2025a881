// The implementation run behind OK of the implementation dialog: the EPLD
// options taken over, synthesis for designs that are not schematics, then
// the vendor tool chain of the family (qbuild and its report for the FPGA
// families, epfit and its optional targets for QF1700) and the full part
// name recorded in KELT.INI. Every program is started through ToolLaunch
// and waited for, so the steps run one after another.
#pragma once

#include "implement/CORK01M.h"

#include "core/Command.h"

#include <string>

namespace kelt {

enum class CorvatOutcome { StayOpen, Close };

// OK: the confirmation sequence. Returns whether the dialog closes.
CorvatOutcome ConfirmImplementation(CorvatDialog& dialog);

// OK for a design whose synthesis already ran (bringing the board up to
// date runs it as a step of its own): the EPLD options taken over, then the
// vendor chain, without synthesising again.
CorvatOutcome ConfirmSynthesizedImplementation(CorvatDialog& dialog);

// Chooses the run by STATUS_FAMILY when synthesisResult is not 0 (QF1700 the
// EPLD run, every other family the FPGA run), then writes STATUS_PART as
// design_part into the project's KELT.INI when that file exists, whether or
// not a run took place.
CorvatOutcome ImplementationOK(CorvatDialog& dialog, int synthesisResult);

CorvatOutcome RunFpgaImplementation(CorvatDialog& dialog);
CorvatOutcome RunEpldImplementation(CorvatDialog& dialog);

// The command lines of the runs. Every value (part name, stem, signature)
// stays one argument whatever it holds.
Command QbuildCommand(bool bSwitch, const std::string& fullPart,
                      const std::string& stem, bool produceConfig);
Command EpfitCommand(const std::string& fullPart, const std::string& stem,
                     bool produceConfig, const std::string& signature);

// The -b switch of qbuild: Merge Flipflops Into I/O or Use Global Buffers
// set, and Create RPMs on as the options dialog shows it for the family.
bool QbuildBSwitch();

} // namespace kelt
