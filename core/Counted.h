// A count with its noun in the right number: "1 copy", "2 copies",
// "0 variants". Every message that counts things says it this way.
#pragma once

#include <string>

namespace kelt {

std::string Counted(long long count, const char* one, const char* many);

} // namespace kelt
