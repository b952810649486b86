/*
 * Turns a capability as written into entries filed by command key, which the command authority
 * merges into its table. The page origins are settled first, as a list of contexts; then each
 * permission identifier is followed through manifests and sets down to plain permissions, and
 * their commands are filed once per context. Scope values are split off on the way, either
 * numbered for the entries or collected per manifest. The first failure ends the work with an
 * error text, and the partial results are dropped.
 */
#include "config/capability.h"

#include <algorithm>

namespace zelvani::config {

namespace {

constexpr std::string_view core_prefix = "core:";
constexpr std::string_view default_set_name = "default";
// Sets nest only a few levels deep; anything deeper is a loop in a manifest.
constexpr std::size_t max_set_depth = 16;

// Both members borrow: the key views identifier text in the capability or in a manifest's set, and
// the pointer aims into the manifests, so neither may outlive them.
struct FoundPermission {
    std::string_view manifest_key;
    const Permission* permission;
};

class PermissionExpander {
public:
    explicit PermissionExpander(const Manifests& manifests) : m_manifests(manifests) {}

    // Appends the permissions that `identifier` names, with sets expanded.
    // A bare identifier belongs to `home_key`: the application at the top
    // level, the set's own manifest inside a set.
    std::expected<void, std::string> expand(std::string_view identifier, std::string_view home_key,
                                            std::vector<FoundPermission>& out, std::size_t depth = 0) const
    {
        std::string_view manifest_key = home_key;
        std::string_view name = identifier;
        // Splitting at the last colon keeps "core:" inside the manifest key: "core:path:default"
        // gives the key "core:path" and the name "default".
        if (const auto colon = identifier.rfind(':'); colon != std::string_view::npos) {
            manifest_key = identifier.substr(0, colon);
            name = identifier.substr(colon + 1);
        }
        const std::string qualified = manifest_key.empty() ? std::string(name)
                                                           : std::string(manifest_key) + ":" + std::string(name);

        const Manifest* manifest = find_manifest(manifest_key);
        if (manifest == nullptr)
            return std::unexpected("unknown permission " + qualified + ": there is no manifest "
                                   + std::string(manifest_key));

        const PermissionSet* set = nullptr;
        // "default" is settled before the maps are searched, so an entry stored there under that
        // name is never reached. For other names a permission wins over a set of the same name.
        if (name == default_set_name) {
            if (manifest->default_set)
                set = &*manifest->default_set;
        } else if (const auto permission = manifest->permissions.find(name);
                   permission != manifest->permissions.end()) {
            out.push_back({ manifest_key, &permission->second });
            return {};
        } else if (const auto named_set = manifest->sets.find(name); named_set != manifest->sets.end()) {
            set = &named_set->second;
        }
        if (set == nullptr)
            return std::unexpected("unknown permission " + qualified);
        // A set that lists itself is expanded at depths 0 to 15 and refused at 16, which is what
        // ends the recursion.
        if (depth == max_set_depth)
            return std::unexpected("permission set " + qualified + " nests too deeply");
        for (const std::string& member : *set) {
            if (auto expanded = expand(member, manifest_key, out, depth + 1); !expanded)
                return expanded;
        }
        return {};
    }

private:
    const Manifest* find_manifest(std::string_view key) const
    {
        if (key.empty())
            return &m_manifests.application;
        const auto found = m_manifests.plugins.find(key);
        return found == m_manifests.plugins.end() ? nullptr : &found->second;
    }

    const Manifests& m_manifests;
};

std::expected<std::vector<ExecutionContext>, std::string> execution_contexts(const Capability& capability)
{
    // With neither local content nor remote URLs the list stays empty, which is no error here.
    std::vector<ExecutionContext> contexts;
    if (capability.local)
        contexts.push_back(ExecutionContext::local());
    for (const std::string& text : capability.remote_urls) {
        auto pattern = url::UrlPattern::create(text);
        if (!pattern)
            return std::unexpected(std::move(pattern.error()));
        contexts.push_back(ExecutionContext::remote(text, std::move(*pattern)));
    }
    return contexts;
}

} // namespace

std::string command_key(std::string_view manifest_key, std::string_view command)
{
    if (manifest_key.empty())
        return std::string(command);
    // "core:path" with the command "join" becomes "plugin:path|join".
    if (manifest_key.starts_with(core_prefix))
        manifest_key.remove_prefix(core_prefix.size());
    return "plugin:" + std::string(manifest_key) + "|" + std::string(command);
}

std::expected<ResolvedCapability, std::string> resolve_capability(const Capability& capability,
                                                                  const Manifests& manifests)
{
    auto contexts = execution_contexts(capability);
    if (!contexts)
        return std::unexpected(std::move(contexts.error()));

    const PermissionExpander expander(manifests);
    std::vector<FoundPermission> permissions;
    for (const std::string& identifier : capability.permissions) {
        // The empty home key sends bare identifiers to the application's manifest. A permission
        // reached twice, say directly and through a set, is appended twice and its commands are
        // filed twice.
        if (auto expanded = expander.expand(identifier, {}, permissions); !expanded)
            return std::unexpected(std::move(expanded.error()));
    }

    ResolvedCapability resolved;
    const auto file = [&](EntryMap& map, std::string_view manifest_key, const std::vector<std::string>& commands,
                          std::optional<std::uint64_t> scope_id) {
        // Leaving before the map is indexed avoids creating keys with empty lists.
        if (contexts->empty())
            return;
        for (const std::string& command : commands) {
            // Two commands under local content plus one remote pattern make four entries, each
            // with its own copy of the label patterns.
            auto& entries = map[command_key(manifest_key, command)];
            for (const ExecutionContext& context : *contexts)
                entries.push_back({ context, capability.windows, capability.webviews, scope_id });
        }
    };
    for (const auto& [manifest_key, permission] : permissions) {
        std::optional<std::uint64_t> scope_id;
        if (!permission->scope.empty()) {
            // Without commands there is no entry to carry a scope id, so the values go to the
            // manifest's global list. Its key keeps the "core:" that command keys lose.
            if (permission->allow.empty() && permission->deny.empty()) {
                std::ranges::copy(permission->scope,
                                  std::back_inserter(resolved.global_scopes[std::string(manifest_key)]));
            } else {
                // The id is the index that the next push_back fills, so it has to be read first.
                // The permission's allow and deny entries share it.
                scope_id = resolved.command_scopes.size();
                resolved.command_scopes.push_back(permission->scope);
            }
        }
        file(resolved.allowed, manifest_key, permission->allow, scope_id);
        file(resolved.denied, manifest_key, permission->deny, scope_id);
    }
    return resolved;
}

} // namespace zelvani::config
