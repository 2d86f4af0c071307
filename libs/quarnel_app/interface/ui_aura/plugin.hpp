// The aura panels' game side: the player's aura list with its durations and tracking ability, the
// auras of every unit a token names together with the unit token table, the cancel requests of the
// interface and the clean-up on leaving the world.
//
// Files:
//   durations (game floor)  the server's remaining-time stamps per aura slot
//   rules      what an aura list shows, duration joins, the no-timer rule, the diagnostics switches
//   units      the other units' aura lists and the unit token table
//   feed       the player's list, the feed system, the cancel drain and the end of a stay
// Systems: feed_auras in UnitFeed and AuraEvents (before the unit feeds, which resolve their tokens
// against the table it hands over); drain_aura_cancels after UiInput; end_session_aura_state on
// leaving the world.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::ui_aura {

// The set of the aura feed, declared with the interface's other sets so that the game floor can
// order against it.
using quarnel_app::AuraEvents;

struct UiAuraPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_aura::UiAuraPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_aura
