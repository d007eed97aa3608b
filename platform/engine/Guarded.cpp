/*
 * Turns a caught exception into one log line by rethrowing it; one not derived from std::exception
 * is logged as "unknown exception".
 */
#include "platform/engine/Guarded.h"

#include "platform/engine/Log.h"

namespace vemo::engine {

void LogFailure(std::string_view where, std::exception_ptr error) {
    std::string why = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    Log("error in " + std::string(where) + ": " + why);
}

}  // namespace vemo::engine
