// The rolls as the interface sees them. Once per frame the countdowns run down; with a script host
// the outcomes are written to the chat, the open rolls become the rows the roll functions read
// (pushed when they differ from what the interpreter last got), frames open once their item is
// known (or has been waited for long enough) and close through the ended list. After the
// interface's input, the player's bind-on-pickup confirmations are asked for and the votes sent.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/interface/ui_loot_roll/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/loot/state.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_app::entities {
struct ItemDisplays;
struct RandomProperties;
}  // namespace quarnel_app::entities
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct SelfGuid;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_app::ui_loot {
struct LootConfig;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_loot_roll {

using RollRows = quarnel_ui::script::loot::LootRollsState;
using RollRow = quarnel_ui::script::loot::LootRollEntry;
using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// A frame's time in whole milliseconds (saturating at the 32-bit maximum).
[[nodiscard]] uint32_t whole_ms(engine::Duration delta);

// What a row reads of the item tables; a missing record is asked for once through `commands`.
struct RowSources {
    const items::Items& items;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    items::RollCatalogs catalogs;
};
// The interface's rows, one per open roll in list order; name, link, quality and icon stay empty
// while the item's record is unknown.
[[nodiscard]] RollRows roll_rows(const LootRolls& rolls, const RowSources& from);

// Why a frame opens now, or none while it still waits for its item's record.
enum class OpenReason : uint8_t { Known, ServerDoesNotKnow, HoldExpired };
[[nodiscard]] std::optional<OpenReason> open_reason(const ActiveRoll& roll, const items::Items& items);

// The tables, setting and clock the feed reads.
struct RollFeedSources {
    engine::Res<items::Items> items;
    engine::Res<names::NameCache> names;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<entities::RandomProperties>> properties;
    engine::Res<ui_loot::LootConfig> config;
    engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self;
    engine::Option<engine::Res<engine::FrameTime>> time;
    using bundle = engine::Bundle<decltype(items), decltype(names), decltype(displays), decltype(properties),
                                  decltype(config), decltype(self), decltype(time)>;
};

// UiFeed. The countdowns run every frame; the rest needs a script host.
void feed_loot_rolls(ScriptHost host, engine::ResMut<LootRolls> rolls, RollFeedSources sources, Commands commands,
                     engine::ResMut<ui_chat::feed::ChatLog> chat, engine::Local<ui_script::VmMemo<RollRows>> memo);

// After UiInput. "CONFIRM_LOOT_ROLL" for each confirmation the interface asks for; each vote closes
// its roll's frame and goes to the server (a vote for a roll not open is only logged).
void drain_loot_rolls(ScriptHost host, engine::ResMut<LootRolls> rolls, Commands commands);

}  // namespace quarnel_app::ui_loot_roll
