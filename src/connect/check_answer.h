#pragma once

#include "connect/check_failure.h"

#include <expected>
#include <string>
#include <string_view>

namespace zelvani::connect {

// A server check's result as the check's own process hands it to the shell:
// one line naming the outcome ("ok" or the failure's kind), then the body or
// the failure's detail, as they are, to the end.
using CheckResult = std::expected<std::string, CheckFailure>;

std::string encode_check_answer(const CheckResult& result);

// Anything that is not such an answer (an empty one, an unknown outcome) is
// a check that gave no answer, never a success.
CheckResult decode_check_answer(std::string_view answer);

} // namespace zelvani::connect
