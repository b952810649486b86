#pragma once

#include "permissions/permission_kind.h"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelvani::permissions {

enum class Answer { Allow, Deny };

// The user's answers, per origin and kind, as kept in one small text file
// in the data folder, one answer a line:
//
//     # a comment
//     https://zelvani.example location allow
//     https://zelvani.example camera deny
//
// The origin is an ASCII-serialised tuple origin (scheme, host and a port
// other than the scheme's default; no path, no trailing slash). Removing a
// line forgets that answer. Plain values, no I/O: the glue reads and writes
// the file.
class PermissionStore {
public:
    // The answers in `text`. Any line that is not a comment, blank or a
    // well-formed answer makes the whole text damaged: the error says
    // which line and why. A later line for the same origin and kind wins.
    static std::expected<PermissionStore, std::string> parse(std::string_view text);

    // The text `parse` reads back to the same answers, with a comment
    // saying how to forget one; the lines are sorted.
    std::string serialise() const;

    std::optional<Answer> answer(std::string_view origin, PermissionKind kind) const;
    void remember(const std::string& origin, PermissionKind kind, Answer answer);

    bool empty() const { return m_answers.empty(); }

private:
    std::map<std::pair<std::string, PermissionKind>, Answer, std::less<>> m_answers;
};

// Files larger than this are not read: they count as damaged.
inline constexpr std::size_t max_store_file_size = 64 * 1024;

} // namespace zelvani::permissions
