// An innkeeper's pending offer to make the inn the player's home, and its place among the NPC
// windows: walking away from the innkeeper drops the offer without telling the server.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_binder {

struct BinderState {
    std::optional<uint64_t> npc;  // the innkeeper whose offer is pending
    bool show_pending = false;    // the offer has not been shown to the interface yet

    // An offer, from the server or from a right-click on the innkeeper; it replaces an earlier one.
    void offer(uint64_t innkeeper) {
        npc = innkeeper;
        show_pending = true;
    }
    void clear() { *this = BinderState{}; }
    bool operator==(const BinderState&) const = default;
};

}  // namespace quarnel_app::ui_binder

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_binder::BinderState> {
    static std::optional<uint64_t> npc(const ui_binder::BinderState& s) { return s.npc; }
    static void close(ui_binder::BinderState& s) { s.clear(); }
};

}  // namespace quarnel_app::ui_session
