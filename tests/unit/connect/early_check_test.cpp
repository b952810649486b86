#include "connect/early_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelvani::connect {
namespace {

url::Url address(std::string_view href)
{
    return *url::Url::parse(href);
}

// Runs each task on a thread of its own, joined at the end of the test.
class ThreadRunner : public support::TaskRunner {
public:
    ~ThreadRunner() override { join(); }
    void join()
    {
        for (auto& thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }
    bool spawn(std::function<void()> task) override
    {
        m_threads.emplace_back(std::move(task));
        return true;
    }

private:
    std::vector<std::thread> m_threads;
};

class RefusingRunner : public support::TaskRunner {
public:
    bool spawn(std::function<void()>) override { return false; }
};

const url::Url config = address("https://zelvani.example/api/config");

TEST(EarlyCheck, FirstConnectWaitsForTheRunningCheckAndLaterOnesCheckAfresh)
{
    ThreadRunner tasks;
    EarlyCheck early;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> asked;
    ASSERT_TRUE(early.start(config, tasks, [&](const url::Url& checked) -> EarlyCheck::Result {
        asked.emplace_back(checked.href());
        released.wait();
        return std::string("{\"n\":1}");
    }));
    EXPECT_FALSE(early.start(config, tasks, [](const url::Url&) -> EarlyCheck::Result { return std::string(); }));

    auto adopted = std::async(std::launch::async, [&] { return early.adopt(config); });
    EXPECT_EQ(adopted.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    const auto result = adopted.get();
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(**result, "{\"n\":1}");
    EXPECT_EQ(asked, std::vector<std::string> { "https://zelvani.example/api/config" });

    EXPECT_FALSE(early.adopt(config));
}

TEST(EarlyCheck, AFailureIsAdoptedAsItCame)
{
    ThreadRunner tasks;
    EarlyCheck early;
    early.start(config, tasks, [](const url::Url&) -> EarlyCheck::Result {
        return std::unexpected(CheckFailure { CheckFailureKind::Transport, "refused" });
    });
    const auto result = early.adopt(config);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().kind, CheckFailureKind::Transport);
}

TEST(EarlyCheck, NothingToAdoptTable)
{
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
        EarlyCheck early([&] {
            std::lock_guard lock(clock_mutex);
            return now;
        });
        early.start(config, tasks, never);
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
        EXPECT_FALSE(early.start(config, tasks, never));
    }
    {
        SCOPED_TRACE("the task could not be queued");
        RefusingRunner tasks;
        EarlyCheck early;
        EXPECT_FALSE(early.start(config, tasks, never));
        EXPECT_FALSE(early.adopt(config));
    }
}

} // namespace
} // namespace zelvani::connect
