// The dressing room's per-frame system: takes the dress-up model's verbs from the interface,
// forgets the room when both dress-up frames are hidden, follows the model's facing, resolves the
// try-ons whose templates arrived and hands the resulting scene to the dress-up preview. It does
// nothing while the interface script host does not exist.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/interface/ui_dressup/room.hpp"
#include "quarnel_ui/script/dressup/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_guild {
struct GuildState;
}

namespace quarnel_app::ui_dressup {

// The frames that keep the room open while either is shown, and the model frame inside them.
inline constexpr std::array<std::string_view, 2> kRoomFrames{"DressUpFrame", "AuctionDressUpFrame"};
inline constexpr std::string_view kModelFrame = "DressUpModel";

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
// The local player's object with its display.
using SelfObject =
    engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::NetEntity&,
                  engine::With<::quarnel_app::net::SelfPlayer>>;

// The verbs in call order.
void apply_intents(DressUpRoom& room, const std::vector<quarnel_ui::script::dressup::DressupIntent>& intents);

void feed_dressup(ScriptHost vm, engine::ResMut<DressUpRoom> room,
                  engine::ResMut<portrait::dressup::DressUpPreview> preview,
                  engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, SelfObject self,
                  engine::Option<engine::Res<ui_guild::GuildState>> guilds);

}  // namespace quarnel_app::ui_dressup
