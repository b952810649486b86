#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::demo {

struct Answer {
    unsigned status;
    std::string_view content_type;
    std::string body;
    // A Content-Disposition header, for a file the browser saves rather than shows.
    std::string_view disposition {};
};

// What the demo server answers for one request. Only a fixed set of paths
// exists, all compiled in: nothing the client sends can reach a file of the
// machine.
Answer answer_request(std::string_view method, std::string_view path, const std::optional<std::string>& issuer);

// The configuration document, naming the sign-in issuer when there is one.
std::string config_document(const std::optional<std::string>& issuer);

} // namespace zelvani::demo
