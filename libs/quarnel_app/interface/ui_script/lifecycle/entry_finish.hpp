// The last two steps of an interface build: the remembered state and the login events, then the
// load log written and the finished interpreter handed to the world.
#pragma once

#include <optional>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::lifecycle {

// Saved variables, "VARIABLES_LOADED", the chat looks, "PLAYER_LOGIN".
void entry_finish(engine::World& world, quarnel_ui::script::UiScript& vm, const EntryInputs& inputs);
// The load log, the combat-text font, the interpreter installed, the identity recorded.
void entry_close(engine::World& world, quarnel_ui::script::UiScript vm, std::optional<CharacterIdentity> identity);

}  // namespace quarnel_app::ui_script::lifecycle
