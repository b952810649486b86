/*
 * Decides what becomes of each request without acting on it: each call updates the queue and the
 * answers, and returns the steps for the caller to carry out. The front of the queue is the
 * question being asked, and the others wait behind it.
 */
#include "permissions/question_queue.h"

#include <utility>

namespace zelvani::permissions {

QuestionQueue::QuestionQueue(PermissionStore answers) : m_answers(std::move(answers)) {}

std::optional<Answer> QuestionQueue::known(const Waiting& waiting) const
{
    switch (decide(waiting.asker, waiting.kinds, m_answers)) {
    case Decision::Allow:
        return Answer::Allow;
    case Decision::Deny:
        return Answer::Deny;
    case Decision::Ask:
        return std::nullopt;
    }
    return Answer::Deny;
}

QueueSteps QuestionQueue::request(RequestId id, const Asker& asker, PermissionKinds kinds)
{
    QueueSteps steps;
    Waiting waiting { id, asker, std::move(kinds) };
    if (const auto answer = known(waiting)) {
        steps.settled.push_back({ id, *answer });
        return steps;
    }
    m_waiting.push_back(std::move(waiting));
    // Only a request that finds the queue empty is asked now; answered brings up the later ones.
    if (m_waiting.size() == 1)
        steps.ask = m_waiting.front().kinds;
    return steps;
}

QueueSteps QuestionQueue::answered(Answer answer)
{
    QueueSteps steps;
    if (m_waiting.empty())
        return steps;
    const Waiting first = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Only the web app's document asks, so the answer has an origin to keep.
    if (first.asker.origin)
        for (const PermissionKind kind : first.kinds)
            m_answers.remember(first.asker.origin->serialisation(), kind, answer);
    steps.save_answers = true;
    // Decided afresh with the new answers stored, so the rules in decide have the last word over
    // the button pressed.
    steps.settled.push_back({ first.id, known(first).value_or(answer) });
    // One answer can settle others from the same origin. After camera is allowed, a waiting camera
    // request is allowed too, while one for camera and microphone stays if microphone has no
    // answer. After camera is denied, both are refused.
    std::erase_if(m_waiting, [&](const Waiting& waiting) {
        const auto settled = known(waiting);
        if (settled)
            steps.settled.push_back({ waiting.id, *settled });
        return settled.has_value();
    });
    if (!m_waiting.empty())
        steps.ask = m_waiting.front().kinds;
    return steps;
}

QueueSteps QuestionQueue::refuse_waiting()
{
    QueueSteps steps;
    if (m_waiting.empty())
        return steps;
    steps.hide_question = true;
    // These refusals are not remembered, so the same kinds can be asked about again.
    for (const Waiting& waiting : std::exchange(m_waiting, {}))
        steps.settled.push_back({ waiting.id, Answer::Deny });
    return steps;
}

} // namespace zelvani::permissions
