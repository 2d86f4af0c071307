// The interface's LearnTalent calls turned into learn requests to the server: each call names a tab
// and a talent of the pages (both from 1) and asks for the rank after the one the known spells give.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_talent/feed.hpp"

namespace quarnel_app::ui_talent {

using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// After UiInput. Takes every queued call; without the talent tables, the player's object or a session
// they are dropped, as are calls out of the pages' range and calls for a talent at its last rank.
void drain_talent_learns(ScriptHost vm, engine::Option<engine::Res<Talents>> talents,
                         engine::Res<ui_action::PlayerActions> actions, SelfFields self, Commands commands);

}  // namespace quarnel_app::ui_talent
