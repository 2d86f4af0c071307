// The guild registrar as an NPC window: it is open on the registrar, and walking away from him closes
// it without telling the server.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_petition::GuildRegistrarState> {
    static std::optional<uint64_t> npc(const ui_petition::GuildRegistrarState& s) {
        return s.window ? std::optional<uint64_t>(s.window->npc) : std::nullopt;
    }
    static void close(ui_petition::GuildRegistrarState& s) { s.close(); }
};

}  // namespace quarnel_app::ui_session
