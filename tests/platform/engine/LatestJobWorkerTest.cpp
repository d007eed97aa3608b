// The worker behind the level editor's verdict: only the newest question is
// answered, a running job is told to stop when a newer one comes, answers run
// on the main thread's queue, and nothing is delivered once the worker has
// gone. The threaded cases wait on the jobs' own flags, never on time.
#include "platform/engine/LatestJobWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/MainThreadQueue.h"

namespace vemo::engine {
namespace {

class LatestJobWorkerTest : public ::testing::Test {
protected:
    LatestJobWorkerTest() { MainThreadQueue::Main().Clear(); }
    ~LatestJobWorkerTest() override { MainThreadQueue::Main().Clear(); }

    // A job that answers `name` into `answers`.
    LatestJobWorker::Job Answer(std::string name) {
        return [this, name](const std::atomic<bool>&) {
            return std::function<void()>([this, name] { answers.push_back(name); });
        };
    }
    static void WaitFor(const std::atomic<bool>& flag) {
        while (!flag.load())
            std::this_thread::yield();
    }

    std::vector<std::string> answers;
};

TEST_F(LatestJobWorkerTest, WithoutAThreadAJobRunsAtOnceAndItsAnswerComesAtTheNextFrame) {
    LatestJobWorker worker(false);
    EXPECT_FALSE(worker.Threaded());
    bool ran = false;
    worker.Ask([&](const std::atomic<bool>& stop) {
        ran = true;
        EXPECT_FALSE(stop.load());
        return std::function<void()>([this] { answers.push_back("one"); });
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(answers.empty()) << "never inside the asking call";
    MainThreadQueue::Main().RunPending();
    EXPECT_EQ(answers, std::vector<std::string>{"one"});
}

TEST_F(LatestJobWorkerTest, ANewerQuestionStopsTheRunningJobAndOnlyItsAnswerComes) {
    std::atomic<bool> started{false}, gate{false}, sawStop{false};
    {
        LatestJobWorker worker(true);
        ASSERT_TRUE(worker.Threaded());
        worker.Ask([&](const std::atomic<bool>& stop) {
            started = true;
            WaitFor(gate);
            sawStop = stop.load();
            return std::function<void()>([this] { answers.push_back("stale"); });
        });
        WaitFor(started);
        // Asked while the first runs: the second waits, the third takes its place.
        worker.Ask(Answer("replaced"));
        worker.Ask(Answer("newest"));
        gate = true;
        worker.WaitIdle();
        EXPECT_TRUE(sawStop) << "the running job is told to give up";
        MainThreadQueue::Main().RunPending();
        EXPECT_EQ(answers, std::vector<std::string>{"newest"});
        answers.clear();
        // An answer posted but not yet run when the worker goes is dropped.
        worker.Ask(Answer("late"));
        worker.WaitIdle();
        EXPECT_FALSE(MainThreadQueue::Main().Empty());
    }
    MainThreadQueue::Main().RunPending();
    EXPECT_TRUE(answers.empty());
}

TEST_F(LatestJobWorkerTest, GoingAwayStopsARunningJob) {
    std::atomic<bool> started{false}, sawStop{false};
    {
        LatestJobWorker worker(true);
        worker.Ask([&](const std::atomic<bool>& stop) {
            started = true;
            WaitFor(stop);
            sawStop = true;
            return std::function<void()>([this] { answers.push_back("after"); });
        });
        WaitFor(started);
    }  // joins: returns only because the job was told to stop
    EXPECT_TRUE(sawStop);
    MainThreadQueue::Main().RunPending();
    EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace vemo::engine
