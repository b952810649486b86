/*
 * Turns the answers into text and back, and keeps them in a map keyed by origin and kind. parse
 * splits each line into three fields, converts them one by one and stops at the first bad line, so
 * its caller gets all the answers or an error. Origins are compared as plain strings, so lookups
 * must use the same serialised form that the file holds.
 */
#include "permissions/permission_store.h"

#include "origins/origin.h"

#include <vector>

namespace zelvani::permissions {

namespace {

// Splits at each single space and keeps empty fields, so a doubled or trailing space adds a field
// and parse rejects the line. An empty line gives one empty field.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const auto space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            return fields;
        line.remove_prefix(space + 1);
    }
}

// Only the canonical form of a tuple origin: what the engine and the shell
// write, so one origin can never hide under two spellings. Never the start
// page's: it never asks, so no answer in the file is its.
bool is_canonical_origin(std::string_view text)
{
    const auto origin = origins::Origin::parse(text);
    return origin && origin->scheme() != origins::local_scheme;
}

std::optional<Answer> answer_from_name(std::string_view name)
{
    if (name == "allow")
        return Answer::Allow;
    if (name == "deny")
        return Answer::Deny;
    return std::nullopt;
}

std::string_view name_of(Answer answer)
{
    switch (answer) {
    case Answer::Allow:
        return "allow";
    case Answer::Deny:
        return "deny";
    }
    return "";
}

} // namespace

std::expected<PermissionStore, std::string> PermissionStore::parse(std::string_view text)
{
    if (text.size() > max_store_file_size)
        return std::unexpected(std::string("the file is larger than any answers file"));
    PermissionStore store;
    std::size_t number = 0;
    while (!text.empty()) {
        // Counts comments and blank lines too, so that an error names the line as a text editor
        // numbers it.
        ++number;
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline. `end + 1` would then wrap round to 0, nothing would be
        // removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only a '#' in the first column starts a comment. An indented one, or a line holding just
        // a carriage return, goes on to the field checks and fails.
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const auto fields = fields_of(line);
        if (fields.size() != 3)
            return std::unexpected(where + "an answer is an origin, a kind and allow or deny");
        if (!is_canonical_origin(fields[0]))
            return std::unexpected(where + "not an origin");
        const auto kind = kind_from_file_name(fields[1]);
        if (!kind)
            return std::unexpected(where + "not a kind of permission");
        const auto answer = answer_from_name(fields[2]);
        if (!answer)
            return std::unexpected(where + "the answer is neither allow nor deny");
        store.remember(std::string(fields[0]), *kind, *answer);
    }
    return store;
}

std::string PermissionStore::serialise() const
{
    std::string text = "# Zelvani: your answers to the web app's questions (location, camera,\n"
                       "# microphone, screen). Remove a line to forget that answer.\n";
    // Within one origin the kinds follow the order of the enum, not the alphabet: location comes
    // before camera.
    for (const auto& [key, answer] : m_answers) {
        text += key.first;
        text += ' ';
        text += file_name_of(key.second);
        text += ' ';
        text += name_of(answer);
        text += '\n';
    }
    return text;
}

std::optional<Answer> PermissionStore::answer(std::string_view origin, PermissionKind kind) const
{
    const auto found = m_answers.find(std::pair { std::string(origin), kind });
    if (found == m_answers.end())
        return std::nullopt;
    return found->second;
}

void PermissionStore::remember(const std::string& origin, PermissionKind kind, Answer answer)
{
    // Inserts or overwrites, so each origin and kind has one answer, the latest.
    m_answers[{ origin, kind }] = answer;
}

} // namespace zelvani::permissions
