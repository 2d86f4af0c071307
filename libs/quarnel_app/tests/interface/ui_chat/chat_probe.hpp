// What the chat-input tests read back from their world: the lines the chat log holds for the
// interface (taken, so the next read sees only newer ones) and every message of a kind written so far.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"

namespace quarnel_app::ui_chat::testing {

inline std::vector<std::string> take_shown(engine::World& w) {
    std::vector<std::string> out;
    auto& log = *w.res_mut<feed::ChatLog>();
    for (auto& item : log.pending)
        if (auto* e = std::get_if<feed::pending::Event>(&item)) out.push_back(e->event.text);
    log.pending.clear();
    return out;
}

template <class M>
std::vector<M> all_messages(const engine::World& w) {
    std::vector<M> out;
    if (const auto* all = w.res<engine::Messages<M>>()) {
        engine::MessageCursor cursor;
        for (const M* m : all->read(cursor)) out.push_back(*m);
    }
    return out;
}

}  // namespace quarnel_app::ui_chat::testing
