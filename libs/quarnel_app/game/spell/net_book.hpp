// The server's spell book, action-bar and learning messages: they keep the known spells and the
// action-bar slots as the server states them, seed the running cooldowns of the spell book and
// announce what the player learns or unlearns.
#pragma once

#include <cstdint>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}

namespace quarnel_app::spell::net {

using quarnel_protocol::events::SessionEvent;
using Catalog = engine::Option<engine::Res<ui_action::Spells>>;
using Errors = engine::ResMut<ui_action::UiErrorKeys>;

// The learned-spell announcement: a recipe by its plain name, an ability or any other spell by its
// ranked name, a hidden spell (or one the catalog does not know) not at all.
void announce_learn(uint32_t spell, const quarnel_formats::spells::SpellCatalog* catalog,
                    ui_action::UiErrorKeys& errors);

void on_spell_book(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions,
                   engine::ResMut<cooldowns::Cooldowns> cooldowns);
void on_action_buttons(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions);
void on_spell_learned(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                      engine::ResMut<ui_spellbook::LearnedInTab> learned, Catalog spells);
void on_spell_removed(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                      Catalog spells);
void on_spell_superceded(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                         engine::ResMut<ui_spellbook::LearnedInTab> learned, Catalog spells);

}  // namespace quarnel_app::spell::net
