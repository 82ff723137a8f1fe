#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace Lumek {

// What a routine waits on between its steps.
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    float seconds = 0;  // of scaled time
};

// A resumable routine: a C++20 coroutine that the player steps between frames.
// Write it as a function returning Routine that co_awaits WaitForEndOfFrame{}
// or WaitForSeconds{s}; start it with Component::StartRoutine, which runs its
// first step at once. A failure inside a step ends the routine and is reported
// in the engine log.
class Routine {
public:
    enum class Wait { None, EndOfFrame, Seconds };

    struct promise_type {
        Wait wait = Wait::None;
        float resumeAt = 0;  // scaled time at which a Seconds wait ends
        float seconds = 0;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(WaitForEndOfFrame) {
            wait = Wait::EndOfFrame;
            return {};
        }
        std::suspend_always await_transform(WaitForSeconds w) {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Done() const { return !_handle || _handle.done(); }
    promise_type& Promise() const { return _handle.promise(); }
    // Runs the next step; returns the failure of that step, if any.
    std::exception_ptr Step();

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }

    Handle _handle;
};

}  // namespace Lumek
