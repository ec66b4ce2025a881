// The statements from the command line:
//   kelt --provenance FILE [--json]   what made the product, in words or as
//                                     the statement itself
//   kelt --verify FILE [--key PUB]    the product against its statement, the
//                                     signature and the inputs as they are
//   kelt --keygen                     a signing key pair for the statements
// Exit status 0 all is well, 1 a difference (named), 2 bad usage or no
// statement.
#pragma once

#include "RunArguments.h"

#include <functional>
#include <string>

namespace kelt::cli {

// Whether the request is one of these.
bool AsksForStatement(const HeadlessRequest& request);
// `openProject` opens the project and design a check compares with (as a
// run without windows does) and gives the exit status of that.
using OpenProject =
    std::function<int(const std::string& project, const std::string& design)>;
int RunStatementCommand(const HeadlessRequest& request,
                        const OpenProject& openProject);

} // namespace kelt::cli
