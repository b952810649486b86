#pragma once

#include "permissions/permission_decision.h"
#include "permissions/permission_kind.h"
#include "permissions/permission_store.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace zelvani::permissions {

// The engine's requests of one web view, as numbers the glue gives them: it
// keeps the engine's objects and carries out what the queue says of them.
using RequestId = std::uint64_t;

// What the glue does after an event, in this order: writes the answers
// back, settles the requests in `settled` in their order, hides the bar,
// then puts `ask` in it.
struct QueueSteps {
    struct Settled {
        RequestId id;
        Answer answer;
    };
    bool save_answers = false;
    std::vector<Settled> settled;
    bool hide_question = false;
    // The question now first in line, when it has only just become first.
    std::optional<PermissionKinds> ask;
};

// The requests of one web view waiting for the user: one question at a
// time, in the order they came, the first of them the one in the bar. Each
// is decided by permission_decision.h against the answers the queue holds;
// only those that must be asked wait. An answer is remembered for the
// first request's origin and kinds, and settles it and every other waiting
// request it now decides (the same question asked twice). Plain values:
// the glue reads and writes the answers file.
class QuestionQueue {
public:
    explicit QuestionQueue(PermissionStore answers = {});

    // A new request of `asker` for `kinds`; `id` is new to the queue.
    QueueSteps request(RequestId id, const Asker& asker, PermissionKinds kinds);

    // The user's answer to the question in the bar. Nothing when none waits.
    QueueSteps answered(Answer answer);

    // The page that asked is gone (another document, a crash, the view's
    // end) or the question cannot be shown: every waiting request is
    // refused.
    QueueSteps refuse_waiting();

    const PermissionStore& answers() const { return m_answers; }
    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct Waiting {
        RequestId id;
        Asker asker;
        PermissionKinds kinds;
    };

    std::optional<Answer> known(const Waiting& waiting) const;

    PermissionStore m_answers;
    std::deque<Waiting> m_waiting;
};

} // namespace zelvani::permissions
