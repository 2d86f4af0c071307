// The trainer's server events: the service list (which opens or refreshes the window), the answers
// to purchases, the spell events that change what the player or the pet knows, and the end of the
// world session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_trainer::net {

// The spell events (SpellLearned, SpellRemoved, SpellSuperceded, PetSpells, SpellModifier), then
// TrainerList on_list, TrainerBuySucceeded on_buy_succeeded, TrainerBuyFailed on_buy_failed and
// Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_trainer::net
