#pragma once

#include "bridge/invoke_types.h"

#include <atomic>
#include <functional>
#include <memory>

namespace zelvani::bridge {

// The answer channel of one call. Copies share one state, so whichever copy
// answers first is the call's answer; every later answer is dropped, because
// a page callback runs at most once. May be called from any thread.
class Resolver {
public:
    using Reply = std::function<void(InvokeResponse)>;

    explicit Resolver(Reply reply) : m_state(std::make_shared<State>(std::move(reply))) {}

    // Returns false when the call had already been answered.
    bool operator()(InvokeResponse response) const;
    bool resolve(const nlohmann::json& value) const { return (*this)(success(value)); }
    bool reject(std::string text) const { return (*this)(failure(std::move(text))); }
    bool answered() const { return m_state->answered.load(); }

private:
    struct State {
        explicit State(Reply r) : reply(std::move(r)) {}
        Reply reply;
        std::atomic<bool> answered { false };
    };
    std::shared_ptr<State> m_state;
};

} // namespace zelvani::bridge
