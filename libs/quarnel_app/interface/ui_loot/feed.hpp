// The loot window as the interface sees it: once per frame the open loot becomes the interface's rows
// (the coin row first while the loot opened with coins), the master-loot candidates' names and the
// fishing and portrait flags, pushed only when they differ from what the interpreter last got. The
// window is announced once every item's template is settled, and on that frame the loot is taken at
// once when the player asked for it (the auto-loot setting, inverted while Shift is held).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/interface/ui_loot/places.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script/loot/state.hpp"

namespace engine::platform {
struct InputState;
}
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
namespace quarnel_app::net {
class ClientCommand;
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
}  // namespace quarnel_app::net
namespace quarnel_app::sound::ui {
struct LootPickupSound;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_loot {

using quarnel_protocol::messages::loot::LootItem;
using LootSnapshot = quarnel_ui::script::loot::LootState;
using LootRowView = quarnel_ui::script::loot::LootRow;
using PickupSounds = engine::Option<engine::MessageWriter<sound::ui::LootPickupSound>>;

// ---- the interface's row numbers -------------------------------------------------------------------

// The server reported the slot taken since the window opened.
[[nodiscard]] bool slot_taken(const LootState& state, uint8_t slot);
// Row 1 is the coin row while the loot opened with coins (also once they are taken).
[[nodiscard]] bool is_coin_row(const LootState& state, uint32_t row);
// The item behind a 1-based interface row: none for row 0, the coin row, a row past the items, or an
// item whose slot was taken.
[[nodiscard]] const LootItem* row_item(const LootState& state, uint32_t row);

// An item the player must confirm before taking: it binds when picked up and is better than common.
[[nodiscard]] bool asks_bind_confirm(const quarnel_protocol::messages::items::ItemInfo& info);

// Sends one loot request; without a channel (no session) it is dropped, as everything is then.
void send_request(::quarnel_app::net::NetCommands* commands, ::quarnel_app::net::ClientCommand command);
// Asks the server for the item and plays its pick-up sound.
void autostore(::quarnel_app::net::NetCommands* commands, PickupSounds& sounds, const LootItem& item);

// ---- the rows -------------------------------------------------------------------------------------

// "1 Gold 23 Silver 45 Copper", leaving out the parts that are 0 (gold from 10,000 copper on).
[[nodiscard]] std::string coin_text(uint32_t copper);

// What an item row reads of the item tables. A missing template is asked for once through
// `commands`.
struct RowSources {
    const items::Items* items = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    items::RollCatalogs names;
};

[[nodiscard]] LootRowView coin_row(uint32_t copper);
// Name, link and quality stay empty until the item's template is cached.
[[nodiscard]] LootRowView item_row(const LootItem& item, const RowSources& sources);
// The coin row (empty once the coins are taken) while the loot opened with coins, then one row per
// item slot, empty for a taken slot.
[[nodiscard]] std::vector<std::optional<LootRowView>> loot_rows(const LootState& state, const RowSources& sources);

// The window's snapshot, or none while no window is open.
[[nodiscard]] std::optional<LootSnapshot> build_snapshot(const LootState& state, const RowSources& sources,
                                                         std::vector<std::optional<std::string>> candidate_names,
                                                         bool source_is_unit);

// No item row waits for its template: every nameless item has been answered as no such item.
[[nodiscard]] bool templates_settled(const LootSnapshot& snapshot, const items::Items& items);

// The rows, 1-based and ascending, that held content before and are empty or gone now.
[[nodiscard]] std::vector<uint32_t> cleared_rows(const LootSnapshot& before, const LootSnapshot& now);

// ---- auto-loot ------------------------------------------------------------------------------------

// What looting the whole window at once asks for: the coins, the free items in row order, and the
// first bind-on-pickup row, which waits for the player's word (later ones are left alone).
struct AutoLootPlan {
    bool money = false;
    std::vector<const LootItem*> takes;
    std::optional<uint32_t> bind_confirm;
};
[[nodiscard]] AutoLootPlan plan_auto_loot(const LootState& state, const items::Items& items,
                                          ::quarnel_app::net::NetCommands* commands);

// Holding Shift inverts the auto-loot setting.
[[nodiscard]] bool loots_automatically(bool auto_loot_default, const engine::platform::InputState* input);

// ---- the system -----------------------------------------------------------------------------------

// The looted object as the portrait flag reads it.
struct LootSourceObjects {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    using bundle = engine::Bundle<decltype(index), decltype(stores)>;

    // The object is a unit or a player; false when it is not in view.
    [[nodiscard]] bool is_unit(uint64_t guid) const;
};

// The tables the rows read, and the setting and keyboard auto-loot reads.
struct LootFeedSources {
    engine::Res<items::Items> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<entities::RandomProperties>> properties;
    engine::Res<LootConfig> config;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    using bundle =
        engine::Bundle<decltype(items), decltype(displays), decltype(properties), decltype(config), decltype(input)>;
};

// What the feed last told one interpreter: the window it announced, and whether a window is pushed
// while its announcement waits for item templates.
struct LootFeedMemo {
    std::optional<LootSnapshot> announced;
    bool held = false;
};

// Once per frame while an interface exists: the pushed items' lines first, then the window's
// snapshot, pushed and announced when it differs from what this interpreter last got. A window
// whose item templates are still asked for is pushed every frame but announced only once they are
// settled, and only then looted automatically; when it closes before that, the interface's copy goes
// without an event.
void feed_loot(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<LootState> state,
               LootFeedSources sources, Candidates candidates, LootSourceObjects objects,
               engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
               engine::ResMut<ui_chat::feed::ChatLog> chat, PickupSounds sounds,
               engine::Local<ui_script::VmMemo<LootFeedMemo>> memo);

}  // namespace quarnel_app::ui_loot
