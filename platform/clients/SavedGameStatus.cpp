/*
 * Maps the two status enums to fixed names. Neither switch has a default, so a compiler that
 * checks enum switches can point out an enumerator without a case. The returned views refer to
 * string literals, which last for the whole run.
 */
#include "platform/clients/SavedGameStatus.h"

namespace vemo::clients {

std::string_view ToString(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success:
            return "Success";
        case SavedGameRequestStatus::TimeoutError:
            return "TimeoutError";
        case SavedGameRequestStatus::AuthenticationError:
            return "AuthenticationError";
        case SavedGameRequestStatus::BadInputError:
            return "BadInputError";
        case SavedGameRequestStatus::InternalError:
            return "InternalError";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "InternalError";
}

std::string_view ToString(SelectUIStatus status) {
    switch (status) {
        case SelectUIStatus::SavedGameSelected:
            return "SavedGameSelected";
        case SelectUIStatus::UserClosedUI:
            return "UserClosedUI";
        case SelectUIStatus::TimeoutError:
            return "TimeoutError";
        case SelectUIStatus::AuthenticationError:
            return "AuthenticationError";
        case SelectUIStatus::BadInputError:
            return "BadInputError";
        case SelectUIStatus::InternalError:
            return "InternalError";
    }
    return "InternalError";
}

}  // namespace vemo::clients
