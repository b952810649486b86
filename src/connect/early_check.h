#pragma once

#include "connect/check_answer.h"
#include "support/task_runner.h"
#include "url/url.h"

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zelvani::connect {

// A server check started when the process starts, before the toolkit and the
// engine, so that across a real network its round trips overlap their start.
// The start page's first `connect` adopts it instead of checking again; every
// later connect checks afresh. The early check only fetches: the grants and
// the allowed origins change only when a connect uses its answer.
class EarlyCheck {
public:
    using Result = std::expected<std::string, CheckFailure>;
    using Check = std::function<Result(const url::Url& config_address)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // An answer older than this when the first connect comes is not taken:
    // a start page that waited for the user (after its web process ended)
    // must not act on a stale answer.
    static constexpr std::chrono::seconds freshness { 10 };

    explicit EarlyCheck(Clock clock = std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}

    // Runs `check` of `config_address` on `tasks`. Returns false, and keeps no
    // early check, when one was already started or the task could not be queued.
    // Once queued, the check always finishes: an exception out of `check`, or
    // the task's end without running (its runner dropped it), finishes it as
    // a failed check of kind NoAnswer, which the first connect adopts as any
    // failure, so the start page never waits for an answer that cannot come.
    bool start(const url::Url& config_address, support::TaskRunner& tasks, Check check);

    // The first call gets the early check's result, waiting while it runs, if
    // the check asked for `config_address` (the connect's own reading of the
    // environment) and its answer is fresh. Every later call, a call for
    // another address or after the answer went stale, and a call when no
    // check was started get nullopt: that connect checks afresh.
    std::optional<Result> adopt(const url::Url& config_address);

private:
    class Answer;

    void finish(Result result);

    const Clock m_clock;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::optional<std::string> m_address; // the href the early check asked for
    bool m_offered = false;
    std::optional<Result> m_result;
    std::chrono::steady_clock::time_point m_finished_at;
};

} // namespace zelvani::connect
