// The inspect window's feed: sends the inspect requests the interface queued, shows the inspected
// player in the window's model booth, and pushes his visible equipment and level into the script
// host while his token still names a player in sight.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_char/slot_views.hpp"
#include "quarnel_app/interface/ui_inspect/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_inspect {

// The frame whose model shows the inspected player.
inline constexpr std::string_view kModelFrame = "InspectModelFrame";
// The inspect window's views are equipment slot ids 0-23; visible equipment slot s shows in view s + 1.
inline constexpr uint8_t kVisibleSlots = 19;

// The view of visible equipment slot `s` (0-18) of the inspected player `fields`; none when the slot
// holds nothing. A template not cached yet is asked for once and leaves name, link and icon out.
std::optional<ui_char::InvSlotView> inspect_slot_view(const net::ObjectFields& fields, uint8_t s,
                                                      const ui_char::SlotViewSources& from);

// The catalogs and server channel the views read.
struct InspectSources {
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<entities::Enchants>> enchants;
    engine::Option<engine::Res<entities::RandomProperties>> properties;
    engine::Option<engine::ResMut<net::NetCommands>> commands;
    using bundle = engine::Bundle<decltype(items), decltype(displays), decltype(enchants), decltype(properties),
                                  decltype(commands)>;
};

// Who the inspect token names: the index of entities, the selection and the group.
struct InspectWho {
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Query<const net::ObjectStore&> stores;
    using bundle = engine::Bundle<decltype(index), decltype(selection), decltype(group), decltype(stores)>;
};

// The system (UiFeed); without a script host it does nothing.
void feed_inspect(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                  engine::ResMut<InspectTarget> target, engine::ResMut<InspectFeedState> state,
                  engine::ResMut<portrait::InspectBooth> booth, InspectSources sources, InspectWho who);

}  // namespace quarnel_app::ui_inspect
