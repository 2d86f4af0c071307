// The pet's server-event handlers: the pet spell list, the pet mode and the end of the session write
// the bar; the pet's refusals become interface errors and its voice cues messages for the sound side
// (those leave the bar alone).
//
// This namespace hides the session's `net` from every header of the pet module parsed after it:
// include this header last.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
class App;
}

namespace quarnel_app::ui_pet::net {

// Registers, in order: PetSpells on_spells, PetMode on_mode, PetActionFeedback on_action_feedback,
// PetCastFailed on_cast_failed, PetTameFailure on_tame_failure, PetNameInvalid and PetBroken
// on_refusal_line, PetActionSound on_action_sound, PetDismissSound on_dismiss_sound, Disconnected
// on_session_end.
void register_handlers(engine::App& app);

// The interface error key of a pet action feedback code (1 dead, 2 no target, 3 invalid target, 4 no
// path); none for any other code.
[[nodiscard]] std::optional<std::string_view> feedback_error_key(uint8_t code);
// The name of a taming failure code, "PETTAME_UNKNOWNERROR" for a code without one.
[[nodiscard]] std::string_view tame_failure_name(uint8_t code);

// A list for a pet replaces the whole record, re-seeds the pet's cooldowns, sets the expiry of a
// temporary pet and advances the generation; a list for no pet (GUID 0) empties the bar.
void on_spells(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar,
               engine::Option<engine::Res<ui_action::Spells>> spells);
// The mode word of the bar's own pet; any other GUID is ignored.
void on_mode(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar);
// Codes 1 to 4 become their interface error; any other code shows nothing.
void on_action_feedback(engine::In<quarnel_protocol::events::SessionEvent> e,
                        engine::ResMut<ui_action::UiErrorKeys> errors);
// A failure with a reason is queued as the pet's cast failure; one without a reason is only logged.
void on_cast_failed(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ui_action::CastErrors> casts);
// Every code is queued, known or not.
void on_tame_failure(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::ResMut<ui_action::PetTameFailures> tames);
// A refused pet name and a pet that ran away, each as its interface error.
void on_refusal_line(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::ResMut<ui_action::UiErrorKeys> errors);
// A voice cue of a unit in view goes to the sound side; one of a unit out of view is dropped.
void on_action_sound(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                     engine::MessageWriter<::quarnel_app::net::PetTalkMessage> talks);
// The dismissal sound of a pet model at a place, passed on in the engine's coordinates and one unit
// higher than the server's place.
void on_dismiss_sound(engine::In<quarnel_protocol::events::SessionEvent> e,
                      engine::MessageWriter<::quarnel_app::net::PetDismissSoundMessage> sounds);
void on_session_end(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar);

}  // namespace quarnel_app::ui_pet::net
