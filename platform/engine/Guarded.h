// The frame loop's one way of running game code that may fail: a failure is
// caught, logged as "error in WHERE: WHY", and the caller goes on.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vemo::engine {

// Logs the failure `error` (an exception caught in `where`).
void LogFailure(std::string_view where, std::exception_ptr error);

// Runs `call`; on an exception logs it with the place `where()` names (built
// only then, so a hook run every frame pays nothing for its description) and
// returns false.
template <class Call, class Where>
bool Guarded(Call&& call, Where&& where) {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        LogFailure(std::string(where()), std::current_exception());
        return false;
    }
}

}  // namespace vemo::engine
