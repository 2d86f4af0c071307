// The pet bar's server-event handlers: the pet spell list, the pet mode and the end of the session.
//
// This namespace hides the session's `net` from every header of the pet module parsed after it:
// include this header last.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/ui_action/spells.hpp"
#include "quarnel_app/ui_pet/bar.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
class App;
}

namespace quarnel_app::ui_pet::net {

// Registers, in order: PetSpells on_spells, PetMode on_mode, Disconnected on_session_end.
void register_handlers(engine::App& app);

// A list for a pet replaces the whole record, re-seeds the pet's cooldowns, sets the expiry of a
// temporary pet and advances the generation; a list for no pet (GUID 0) empties the bar.
void on_spells(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar,
               engine::Option<engine::Res<ui_action::Spells>> spells);
// The mode word of the bar's own pet; any other GUID is ignored.
void on_mode(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar);
void on_session_end(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar);

}  // namespace quarnel_app::ui_pet::net
