// The talent-reset dialog's per-frame systems: the feed that tells the interface whether an offer is
// pending and opens its confirmation dialog once per offer, and the drain that sends the player's
// confirmation when the purse holds the price, or shows the refusal when it does not.
#pragma once

#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_talent_wipe/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_talent_wipe {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

inline constexpr std::string_view kTag = "ui_talent_wipe";

// UiFeed. "CONFIRM_TALENT_WIPE" with the cost, once for each new offer.
void feed_talent_wipe(ScriptHost vm, engine::ResMut<TalentWipeState> state);
// After UiInput. Every ConfirmTalentWipe call of the frame sends a confirmation once the price is
// affordable, and the offer is then gone; without an offer the calls are dropped.
void drain_talent_wipe(ScriptHost vm, engine::ResMut<TalentWipeState> state, SelfFields self, Commands commands,
                       ui_action::MessageSink sink);

}  // namespace quarnel_app::ui_talent_wipe
