#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

// A version by the Semantic Versioning 2.0.0 grammar.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers after "-"
    std::vector<std::string> build;       // dot-separated identifiers after "+"

    bool operator==(const SemanticVersion&) const = default;
};

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

} // namespace zelvani::config
