// The handler sets registered with one event source, for the back ends that
// raise events. Raising an event calls every registered set that has a handler
// for it, in registration order. A handler may cancel its own or another
// subscription while the event is being raised: a set cancelled before its
// turn is skipped, never called after its owner is gone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/clients/Subscription.h"

namespace vemo::clients {

template <class Handlers>
class HandlerList {
public:
    HandlerList() : entries_(std::make_shared<std::map<uint64_t, Handlers>>()) {}

    Subscription Add(Handlers handlers) {
        const uint64_t id = nextId_++;
        entries_->emplace(id, std::move(handlers));
        std::weak_ptr<std::map<uint64_t, Handlers>> weak = entries_;
        return Subscription([weak, id] {
            if (auto entries = weak.lock()) {
                entries->erase(id);
            }
        });
    }

    // Calls `member` (a pointer to one std::function field of Handlers) on
    // every set that fills it, with the given arguments.
    template <class Member, class... Args>
    void Raise(Member member, const Args&... args) const {
        // Keep the table alive even if a handler destroys the event source.
        const auto entries = entries_;
        std::vector<uint64_t> ids;
        ids.reserve(entries->size());
        for (const auto& [id, handlers] : *entries) {
            ids.push_back(id);
        }
        for (const uint64_t id : ids) {
            const auto found = entries->find(id);
            if (found == entries->end()) {
                continue;
            }
            // A copy: the handler may cancel its own subscription while it runs.
            auto handler = found->second.*member;
            if (handler) {
                handler(args...);
            }
        }
    }

    size_t Size() const { return entries_->size(); }

private:
    std::shared_ptr<std::map<uint64_t, Handlers>> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace vemo::clients
