#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvani::app {

// The engine's compiled content rules of navigation_filter.h, one set per
// list of allowed origins, kept in the program's website data folder under
// a name made from the rules themselves. Compiling takes the engine a
// noticeable while on a slow machine; reading compiled rules back takes
// little. So a later start reads them instead of compiling them again, and
// a list known before it is needed (the server's own origin, at process
// start) is readied while the window and the start page are made. Sets no
// longer asked for are removed from the folder when a new one is compiled.
// Main thread only.
class NavigationRuleStore {
public:
    // The engine's rules, or null when it could not compile them.
    using Ready = std::function<void(WebKitUserContentFilter*)>;

    explicit NavigationRuleStore(const std::string& directory);
    ~NavigationRuleStore();
    NavigationRuleStore(const NavigationRuleStore&) = delete;
    NavigationRuleStore& operator=(const NavigationRuleStore&) = delete;

    // Reads or compiles the rules for `origins` now, for a later get().
    void prepare(const std::vector<std::string>& origins);
    // Hands the rules for `origins` to `ready`: at once when they are at
    // hand, otherwise once they have been read or compiled.
    void get(const std::vector<std::string>& origins, Ready ready);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The rules of one NavigationRuleStore on one content manager (window
// `main`'s, which its pop-ups run on too), kept in step with the allowed
// origins. Main thread only.
class NavigationFilter {
public:
    NavigationFilter(WebKitUserContentManager* manager, std::shared_ptr<NavigationRuleStore> rules);
    ~NavigationFilter();
    NavigationFilter(const NavigationFilter&) = delete;
    NavigationFilter& operator=(const NavigationFilter&) = delete;

    // Puts the rules for `origins` in place of the manager's, then runs
    // `then`. Also runs `then` when the engine cannot compile them: the
    // navigation hook still judges each main-frame navigation at its
    // response, only no longer before it starts.
    void update(const std::vector<std::string>& origins, std::function<void()> then);

private:
    struct Installed;

    std::shared_ptr<NavigationRuleStore> m_rules;
    std::shared_ptr<Installed> m_installed;
};

} // namespace zelvani::app
