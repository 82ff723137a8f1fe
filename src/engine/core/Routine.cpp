/*
 * Resumes the coroutine once and hands the exception its promise caught to the caller.
 */
#include "engine/core/Routine.h"

namespace Lumek {

std::exception_ptr Routine::Step() {
    if (Done()) return nullptr;
    auto& promise = _handle.promise();
    promise.wait = Wait::None;
    _handle.resume();
    auto failure = std::exchange(promise.failure, nullptr);
    return failure;
}

}  // namespace Lumek
