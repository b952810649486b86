#pragma once

#include "config/call_origin.h"
#include "config/capability.h"
#include "config/manifest.h"
#include "config/resolved_entry.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

// The table of grants and denials by command key that every page call passes
// before it runs. Grants are only ever added: once at start-up from the
// static capability and once more when the server first answers.
//
// Thread-safe: one lock covers a whole check and a whole merge, so a check
// sees either none or all of a capability's entries. The lock is never held
// while resolving or while a command runs.
class CommandAuthority {
public:
    // An authority that grants nothing yet; `manifests` resolve every
    // capability added later and never change.
    explicit CommandAuthority(Manifests manifests);

    CommandAuthority(const CommandAuthority&) = delete;
    CommandAuthority& operator=(const CommandAuthority&) = delete;

    // May `command_key` run for a call from this window, web view and origin?
    // On success, the matching grants in their stored order (for scope
    // lookups); otherwise "Command <key> not allowed by ACL", the text the
    // page receives.
    std::expected<std::vector<ResolvedEntry>, std::string> check(std::string_view command_key,
                                                                 std::string_view window_label,
                                                                 std::string_view webview_label,
                                                                 const CallOrigin& origin) const;

    // The same decision and refusal text without the grants: every page
    // call asks, and only the answer is needed there, so it copies nothing
    // and stops at the first grant that matches.
    std::expected<void, std::string> allows(std::string_view command_key, std::string_view window_label,
                                            std::string_view webview_label, const CallOrigin& origin) const;

    // Resolves `capability` completely, then appends its entries and scopes.
    // On failure (a bad URL pattern, an unknown permission) nothing changes
    // and the error text is the resolver's.
    std::expected<void, std::string> add_capability(const Capability& capability);

    // Scope values by a grant's scope id; empty for an unknown id.
    std::vector<ScopeValue> command_scope(std::uint64_t scope_id) const;
    // Scope values a plugin received from permissions that grant no command.
    std::vector<ScopeValue> global_scope(std::string_view manifest_key) const;

private:
    // Whether a denial covers the call; the lock is held.
    bool denied(std::string_view command_key, const CallOrigin& origin) const;

    const Manifests m_manifests;

    mutable std::mutex m_mutex;
    EntryMap m_allowed;
    EntryMap m_denied;
    std::vector<std::vector<ScopeValue>> m_command_scopes;
    std::map<std::string, std::vector<ScopeValue>, std::less<>> m_global_scopes;
};

// The authority the shell starts with: the built-in manifests and the static
// capability. Fails only if the compiled-in tables disagree with each other.
std::expected<std::unique_ptr<CommandAuthority>, std::string> build_command_authority();

} // namespace zelvani::config
