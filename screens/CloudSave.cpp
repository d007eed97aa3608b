#include "screens/CloudSave.h"

#include <string>
#include <utility>

#include "platform/engine/Log.h"

namespace vemo::CloudSave {
namespace {

Handlers& Current() {
    static Handlers handlers;
    return handlers;
}

bool Run(const Handler& handler, const char* what) {
    if (!handler) {
        engine::Log(std::string("cloud save: no cloud service to ") + what +
                    " with; progress stays in the local store");
        return false;
    }
    handler();
    return true;
}

}  // namespace

Handlers Install(Handlers handlers) {
    return std::exchange(Current(), std::move(handlers));
}

bool Sync() {
    return Run(Current().sync, "synchronise");
}

bool Save() {
    return Run(Current().save, "save");
}

}  // namespace vemo::CloudSave
