/*
 * Decides whether a page call may run, using two tables of resolved entries filed by command key,
 * one for grants and one for denials. add_capability resolves a capability against the manifests
 * given at construction, then merges the result into both tables and the scope lists. check and
 * allows read the tables in the same order: a matching denial refuses at once, otherwise a single
 * grant has to match both the origin and the labels. The entries check returns carry scope ids,
 * which command_scope turns back into values.
 */
#include "config/command_authority.h"

#include "config/builtin_capabilities.h"
#include "config/builtin_manifests.h"

#include <algorithm>

namespace zelvani::config {

namespace {

std::string refusal(std::string_view command_key)
{
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

// Moves the entries in behind those already filed under the same key, so earlier grants keep their
// place. With an offset of 3, scope id 0 becomes 3 and 2 becomes 5; an entry without an id stays
// without one.
void append_entries(EntryMap& to, EntryMap&& from, std::uint64_t scope_id_offset)
{
    for (auto& [key, entries] : from) {
        auto& list = to[key];
        for (ResolvedEntry& entry : entries) {
            if (entry.scope_id)
                *entry.scope_id += scope_id_offset;
            list.push_back(std::move(entry));
        }
    }
}

} // namespace

CommandAuthority::CommandAuthority(Manifests manifests) : m_manifests(std::move(manifests)) {}

// Takes no lock itself: m_mutex is not recursive, and both callers already hold it.
bool CommandAuthority::denied(std::string_view command_key, const CallOrigin& origin) const
{
    // A denial is about where the call comes from, not which window it is in.
    const auto denied = m_denied.find(command_key);
    return denied != m_denied.end() && std::ranges::any_of(denied->second, [&](const ResolvedEntry& entry) {
               return entry.context.matches(origin);
           });
}

// A denied command, an unknown one and one whose grants do not match all get the same refusal
// text. The result holds copies, so it stays usable after the lock is released and a later merge
// grows the table.
std::expected<std::vector<ResolvedEntry>, std::string> CommandAuthority::check(std::string_view command_key,
                                                                               std::string_view window_label,
                                                                               std::string_view webview_label,
                                                                               const CallOrigin& origin) const
{
    std::lock_guard lock(m_mutex);
    if (denied(command_key, origin))
        return std::unexpected(refusal(command_key));
    const auto allowed = m_allowed.find(command_key);
    if (allowed == m_allowed.end())
        return std::unexpected(refusal(command_key));
    std::vector<ResolvedEntry> kept;
    for (const ResolvedEntry& entry : allowed->second) {
        if (entry.context.matches(origin) && entry.matches_labels(window_label, webview_label))
            kept.push_back(entry);
    }
    // A key can be filed and still yield nothing, for example when its grants are all for local
    // content and the call is remote.
    if (kept.empty())
        return std::unexpected(refusal(command_key));
    return kept;
}

std::expected<void, std::string> CommandAuthority::allows(std::string_view command_key, std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const
{
    std::lock_guard lock(m_mutex);
    if (denied(command_key, origin))
        return std::unexpected(refusal(command_key));
    const auto allowed = m_allowed.find(command_key);
    if (allowed == m_allowed.end() || std::ranges::none_of(allowed->second, [&](const ResolvedEntry& entry) {
            return entry.context.matches(origin) && entry.matches_labels(window_label, webview_label);
        }))
        return std::unexpected(refusal(command_key));
    return {};
}

std::expected<void, std::string> CommandAuthority::add_capability(const Capability& capability)
{
    // The manifests never change, so resolving needs no lock; a check made
    // meanwhile sees the table as it was.
    auto resolved = resolve_capability(capability, m_manifests);
    if (!resolved)
        return std::unexpected(std::move(resolved.error()));

    std::lock_guard lock(m_mutex);
    // Scope ids count from zero within each capability; shift them past the
    // ids already handed out so earlier grants keep theirs.
    const std::uint64_t offset = m_command_scopes.size();
    append_entries(m_allowed, std::move(resolved->allowed), offset);
    append_entries(m_denied, std::move(resolved->denied), offset);
    // Has to come after the offset was read: with 2 lists stored, the new capability's list 0
    // lands at index 2, where its shifted entries point.
    std::ranges::move(resolved->command_scopes, std::back_inserter(m_command_scopes));
    // Values for a key that is already present join its list, duplicates included.
    for (auto& [key, values] : resolved->global_scopes)
        std::ranges::move(values, std::back_inserter(m_global_scopes[key]));
    return {};
}

std::vector<ScopeValue> CommandAuthority::command_scope(std::uint64_t scope_id) const
{
    std::lock_guard lock(m_mutex);
    // Ids are plain indexes, so with 3 lists stored only 0 to 2 are known.
    if (scope_id >= m_command_scopes.size())
        return {};
    return m_command_scopes[scope_id];
}

std::vector<ScopeValue> CommandAuthority::global_scope(std::string_view manifest_key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_global_scopes.find(manifest_key);
    if (found == m_global_scopes.end())
        return {};
    return found->second;
}

std::expected<std::unique_ptr<CommandAuthority>, std::string> build_command_authority()
{
    auto authority = std::make_unique<CommandAuthority>(builtin_manifests());
    // On failure the authority is destroyed along with its pointer, so a caller never receives one
    // that lacks the static grants.
    if (auto added = authority->add_capability(static_capability()); !added)
        return std::unexpected("static capability: " + added.error());
    return authority;
}

} // namespace zelvani::config
