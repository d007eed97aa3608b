// Timed sequences as C++20 coroutines.
//
//     Task Loader::ObjectsGeneration() {
//         co_await Wait(0.1);
//         HintBlockGeneration();
//         co_await Wait(1.0);
//         ...
//     }
//     StartSequence(ObjectsGeneration());      // from a behaviour
//
// A sequence belongs to a scene object and ends with it: destroying the owner
// destroys the suspended coroutine (and every sequence it is awaiting). A
// sequence runs synchronously up to its first wait when started. `Wait`
// resumes once the sequence's own timeline has passed the given seconds; the
// part of a frame that overshoots a wait counts towards the next one, so
// timelines do not drift with the frame rate. `co_await` on another Task runs
// it to completion as part of this sequence.
//
// Coroutines are member or free functions that take their arguments by value.
// Never write a capturing lambda coroutine: its captures die before it does.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/engine/ObjectHandle.h"

namespace vemo::engine {

class Scheduler;

// What the scheduler keeps for one running sequence: its timeline and the
// innermost coroutine to resume.
struct SequenceState {
    Scheduler* scheduler = nullptr;
    double time = 0;         // where the sequence's own timeline stands
    double wakeAt = 0;       // resume once frame time reaches this
    bool nextFrame = false;  // resume at the next frame whatever the time
    bool done = false;
    std::coroutine_handle<> leaf;
    std::exception_ptr error;
};

class [[nodiscard]] Task {
public:
    struct promise_type {
        SequenceState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    return p.continuation;
                }
                if (p.state) {
                    p.state->done = true;
                    p.state->error = p.error;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it inside the awaiting sequence.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().state = parent.promise().state;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) {
                std::rethrow_exception(child.promise().error);
            }
        }
    };
    Awaiter operator co_await() & { return Awaiter{handle_}; }
    Awaiter operator co_await() && { return Awaiter{handle_}; }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// co_await Wait(seconds): resume once the sequence's timeline has moved on by
// that much. A wait of zero or less is one frame.
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
        SequenceState* s = h.promise().state;
        s->leaf = h;
        if (seconds <= 0) {
            s->nextFrame = true;
        } else {
            s->nextFrame = false;
            s->wakeAt = s->time + seconds;
        }
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume at the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
        SequenceState* s = h.promise().state;
        s->leaf = h;
        s->nextFrame = true;
    }
    void await_resume() const noexcept {}
};

// Names a started sequence so it can be stopped early; stale ids are harmless.
struct SequenceId {
    uint64_t value = 0;
    friend constexpr bool operator==(SequenceId, SequenceId) = default;
};

}  // namespace vemo::engine
