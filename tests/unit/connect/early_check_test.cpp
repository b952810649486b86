/*
 * Checks the server check that is started ahead of the first connect and whose answer that connect
 * may take over. start hands the check to a task runner, and adopt waits for its answer and gives
 * it out at most once. An empty adoption means that the connect has to check for itself, which is
 * different from adopting a failure. The runners here run, drop or refuse the task, since adopt
 * must return in each of these cases.
 */
#include "connect/early_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelvani::connect {
namespace {

// The href must be one that parses, because the result is dereferenced without a look at its
// error.
url::Url address(std::string_view href)
{
    return *url::Url::parse(href);
}

// Runs each task on a thread of its own, joined at the end of the test. What
// a task lets escape is caught, as the shell's runtime does, so that a check
// that throws cannot end the test program.
class ThreadRunner : public support::TaskRunner {
public:
    // The tests declare the runner before the EarlyCheck, so it is destroyed after it, and a task
    // may still be running when the EarlyCheck is already gone.
    ~ThreadRunner() override { join(); }
    void join()
    {
        for (auto& thread : m_threads) {
            // A joined thread is no longer joinable, so a test may call join() itself and the
            // destructor can call it again without throwing.
            if (thread.joinable())
                thread.join();
        }
    }
    bool spawn(std::function<void()> task) override
    {
        m_threads.emplace_back([task = std::move(task)] {
            try {
                task();
            } catch (...) {
            }
        });
        return true;
    }

private:
    std::vector<std::thread> m_threads;
};

// Takes every task and destroys it unrun, as a runtime that ends with tasks
// still queued does.
class DroppingRunner : public support::TaskRunner {
public:
    bool spawn(std::function<void()> task) override
    {
        m_queued.push_back(std::move(task));
        return true;
    }
    // Destroying the functions destroys what they captured, which is the only sign an early check
    // gets that its task will not run.
    void end() { m_queued.clear(); }

private:
    std::vector<std::function<void()>> m_queued;
};

class RefusingRunner : public support::TaskRunner {
public:
    bool spawn(std::function<void()>) override { return false; }
};

const url::Url config = address("https://zelvani.example/api/config");

// The first connect's adoption, waited for at most a few seconds, so that a
// check that never finishes fails the test instead of hanging it. The
// waiting thread shares the early check, which it may outlive.
std::optional<std::optional<EarlyCheck::Result>> adopt_within_seconds(const std::shared_ptr<EarlyCheck>& early)
{
    // The promise is shared for the same reason as the early check: after a timeout this function
    // returns while the detached thread may yet call set_value.
    auto answer = std::make_shared<std::promise<std::optional<EarlyCheck::Result>>>();
    auto adopted = answer->get_future();
    std::thread([early, answer] { answer->set_value(early->adopt(config)); }).detach();
    if (adopted.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return std::nullopt;
    return adopted.get();
}

TEST(EarlyCheck, FirstConnectWaitsForTheRunningCheckAndLaterOnesCheckAfresh)
{
    ThreadRunner tasks;
    EarlyCheck early;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> asked;
    // The check blocks until the test releases it, so the adoption below surely meets a check that
    // is still running.
    ASSERT_TRUE(early.start(config, tasks, [&](const url::Url& checked) -> EarlyCheck::Result {
        asked.emplace_back(checked.href());
        released.wait();
        return std::string("{\"n\":1}");
    }));
    EXPECT_FALSE(early.start(config, tasks, [](const url::Url&) -> EarlyCheck::Result { return std::string(); }));

    // The async policy forces a separate thread. A deferred call would report deferred instead of
    // timeout and would not run until get().
    auto adopted = std::async(std::launch::async, [&] { return early.adopt(config); });
    // Still waiting after 50 ms shows that adopt blocks on the running check instead of giving up
    // on it.
    EXPECT_EQ(adopted.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    const auto result = adopted.get();
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(**result, "{\"n\":1}");
    EXPECT_EQ(asked, std::vector<std::string> { "https://zelvani.example/api/config" });

    // The one answer has been handed out, so a later connect gets nothing and does not wait.
    EXPECT_FALSE(early.adopt(config));
}

TEST(EarlyCheck, AFailureIsAdoptedAsItCame)
{
    ThreadRunner tasks;
    EarlyCheck early;
    early.start(config, tasks, [](const url::Url&) -> EarlyCheck::Result {
        return std::unexpected(CheckFailure { CheckFailureKind::Transport, "refused" });
    });
    // No join is needed first, as adopt itself waits for the task.
    const auto result = early.adopt(config);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().kind, CheckFailureKind::Transport);
}

TEST(EarlyCheck, ACheckWithoutAnAnswerFinishesAsAFailure)
{
    // A failed ASSERT in this lambda leaves only the lambda, so the remaining cases still run.
    const auto expect_failure_adopted = [](const std::shared_ptr<EarlyCheck>& early) {
        const auto adopted = adopt_within_seconds(early);
        ASSERT_TRUE(adopted) << "the first connect still waits";
        ASSERT_TRUE(*adopted);
        ASSERT_FALSE((*adopted)->has_value());
        EXPECT_EQ((*adopted)->error().kind, CheckFailureKind::NoAnswer);
    };
    // Takes the value by copy and throws it with its own type. The int case shows that catching
    // std::exception alone would not be enough.
    const auto throwing = [](auto thrown) { return [thrown](const url::Url&) -> EarlyCheck::Result { throw thrown; }; };
    struct Case {
        const char* what;
        EarlyCheck::Check check;
    };
    const Case throws[] = {
        { "out of memory", throwing(std::bad_alloc()) },
        { "an error from the client's glue", throwing(std::runtime_error("glue")) },
        { "something that is no exception class", throwing(42) },
    };
    for (const auto& [what, check] : throws) {
        SCOPED_TRACE(what);
        ThreadRunner tasks;
        auto early = std::make_shared<EarlyCheck>();
        ASSERT_TRUE(early->start(config, tasks, check));
        expect_failure_adopted(early);
    }
    {
        SCOPED_TRACE("the runner dropped the task before it ran");
        DroppingRunner tasks;
        auto early = std::make_shared<EarlyCheck>();
        ASSERT_TRUE(early->start(config, tasks, [](const url::Url&) -> EarlyCheck::Result { return "never"; }));
        tasks.end();
        expect_failure_adopted(early);
    }
}

TEST(EarlyCheck, NothingToAdoptTable)
{
    // Answers at once with a success, so an empty adoption in the cases that run it cannot be
    // blamed on a failed check.
    const auto never = [](const url::Url&) -> EarlyCheck::Result { return std::string("early"); };
    {
        SCOPED_TRACE("the connect reads another server from the environment");
        ThreadRunner tasks;
        EarlyCheck early;
        early.start(config, tasks, never);
        EXPECT_FALSE(early.adopt(address("https://other.example/api/config")));
        // The door is shut for good, even for the early address.
        EXPECT_FALSE(early.adopt(config));
    }
    {
        SCOPED_TRACE("the answer went stale before the first connect");
        ThreadRunner tasks;
        auto now = std::chrono::steady_clock::time_point {};
        std::mutex clock_mutex;
        // The clock is guarded by a mutex because the early check may read it from the task's
        // thread while the test moves it.
        EarlyCheck early([&] {
            std::lock_guard lock(clock_mutex);
            return now;
        });
        early.start(config, tasks, never);
        // The check must be over before the clock moves. Otherwise it could read the later time
        // and its answer would count as fresh.
        tasks.join();
        {
            std::lock_guard lock(clock_mutex);
            now += EarlyCheck::freshness + std::chrono::seconds(1);
        }
        EXPECT_FALSE(early.adopt(config));
    }
    {
        SCOPED_TRACE("no early check was started");
        ThreadRunner tasks;
        EarlyCheck early;
        EXPECT_FALSE(early.adopt(config));
        // An adoption that found nothing shuts the door as well, so a check can no longer be
        // started after the first connect.
        EXPECT_FALSE(early.start(config, tasks, never));
    }
    {
        SCOPED_TRACE("the task could not be queued");
        RefusingRunner tasks;
        EarlyCheck early;
        EXPECT_FALSE(early.start(config, tasks, never));
        // A refused task will never deliver an answer, so adopt has to return empty here rather
        // than wait for one.
        EXPECT_FALSE(early.adopt(config));
    }
}

} // namespace
} // namespace zelvani::connect
