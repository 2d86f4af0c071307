// The pet trainer's unlearn offer as an NPC window: it is open on the trainer, and walking away from
// the trainer forgets the offer without telling the server.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_dialog_verbs::PetUnlearnState> {
    static std::optional<uint64_t> npc(const ui_dialog_verbs::PetUnlearnState& s) { return s.trainer; }
    static void close(ui_dialog_verbs::PetUnlearnState& s) { s.close(); }
};

}  // namespace quarnel_app::ui_session
