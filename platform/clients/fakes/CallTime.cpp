/*
 * Both values come from the engine clock, so they follow game time.
 */
#include "platform/clients/fakes/CallTime.h"

#include "platform/engine/Services.h"

namespace vemo::clients::fakes {

CallTime CallTime::Now() {
    return {engine::GetClock().Seconds(), engine::GetClock().Now()};
}

}  // namespace vemo::clients::fakes
