#include "connect/early_check.h"

#include <exception>
#include <memory>
#include <utility>

namespace zelvani::connect {

namespace {

// Builds the failure without letting a failed allocation of its text escape:
// the answer must be given even when memory ran out.
EarlyCheck::Result no_answer(const char* detail) noexcept
{
    try {
        return std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, detail });
    } catch (...) {
        return std::unexpected(CheckFailure { CheckFailureKind::NoAnswer, {} });
    }
}

EarlyCheck::Result run_check(const EarlyCheck::Check& check, const url::Url& address) noexcept
{
    try {
        return check(address);
    } catch (const std::exception& error) {
        return no_answer(error.what());
    } catch (...) {
        return no_answer("the check threw");
    }
}

} // namespace

// The one answer of a queued check, shared by the task's copies: given with
// the check's result when the task runs, or as a failure when the last copy
// is destroyed without running.
class EarlyCheck::Answer {
public:
    explicit Answer(EarlyCheck& owner) : m_owner(owner) {}
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer()
    {
        if (!m_given)
            m_owner.finish(no_answer("the check was dropped before it ran"));
    }

    void give(Result result)
    {
        m_given = true;
        m_owner.finish(std::move(result));
    }

private:
    EarlyCheck& m_owner;
    bool m_given = false; // only the task's one run sets it, before the last copy goes
};

bool EarlyCheck::start(const url::Url& config_address, support::TaskRunner& tasks, Check check)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_address || m_offered)
            return false;
        m_address = std::string(config_address.href());
    }
    auto answer = std::make_shared<Answer>(*this);
    const bool queued = tasks.spawn([answer = std::move(answer), address = config_address, check = std::move(check)] {
        answer->give(run_check(check, address));
    });
    if (!queued) {
        // The refused task may have answered as it went; nothing is pending.
        std::lock_guard lock(m_mutex);
        m_address.reset();
        m_result.reset();
    }
    return queued;
}

std::optional<EarlyCheck::Result> EarlyCheck::adopt(const url::Url& config_address)
{
    std::unique_lock lock(m_mutex);
    if (m_offered)
        return std::nullopt;
    m_offered = true;
    if (!m_address || *m_address != config_address.href())
        return std::nullopt;
    m_finished.wait(lock, [this] { return m_result.has_value(); });
    if (m_clock() - m_finished_at > freshness)
        return std::nullopt;
    return std::move(m_result);
}

void EarlyCheck::finish(Result result)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_address)
            return; // no check is pending: a task its runner refused
        m_result = std::move(result);
        m_finished_at = m_clock();
    }
    m_finished.notify_all();
}

} // namespace zelvani::connect
