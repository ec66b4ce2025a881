// Checking a product against its statement: the signature (when the
// statement is signed or a key is given), the products' bytes, then what
// made them as things are now: the device, the options, each tool program
// and each input. The first difference is named.
#pragma once

#include "StatementFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelt::provenance {

// What the check compares with: the step's options and the device now.
struct CheckContext {
  std::function<std::vector<flow::OptionEntry>(const std::string& step)>
      options;
  Device device;
};

struct CheckResult {
  int status = 0;      // 0 all matches, 1 a difference, 2 no key to check with
  std::string message; // the difference, or what matched
};

// `key`: the public key to check the signature with; `keyNamed`: the user
// named it (an unsigned statement then fails the check).
CheckResult CheckStatement(const LoadedStatement& statement,
                           const CheckContext& context, const Key* key,
                           bool keyNamed);

} // namespace kelt::provenance
