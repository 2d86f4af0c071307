// The trade as the interface sees it. Every frame while the window is open the feed rebuilds the
// snapshot of both offers (item names, qualities, icons and links as far as the templates are known)
// and, against what this interpreter last saw, pushes it and fires the served game's trade events in
// the order the stock interface expects; it also shows the lines that waited for the partner's name
// and fires the owed cancel.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_action {
struct UiErrorKeys;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_trade {

using quarnel_protocol::messages::update_object::fields::ObjectFields;
using TradeSnapshot = quarnel_ui::script::trade::TradeState;
using TradeSideView = quarnel_ui::script::trade::TradeSideState;

// What a side's view reads of the item tables; a missing template is asked for once through
// `commands`.
struct SideSources {
    const items::Items* items = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;  // none: no icons
};

// The interface view of one side: the seven slots in order and the gold. Name, quality and link
// stay empty until the item's template is known; a count of 0 shows as 1.
[[nodiscard]] TradeSideView resolve_side(const TradeSide& side, const SideSources& sources);

using FieldStores = engine::Query<const ::quarnel_app::net::ObjectStore&>;

// The update fields of a player in view: none for GUID 0, a GUID that is not a player's, or one
// whose entity is gone or has no fields.
[[nodiscard]] const ObjectFields* streamed_player(const ::quarnel_app::net::GuidIndex* index, const FieldStores& stores,
                                                  uint64_t guid);

// What the feed last told one interpreter.
struct FedTrade {
    std::optional<TradeSnapshot> last;
    bool window_was_open = false;
    std::pair<bool, bool> acceptances{false, false};  // the player's, the partner's
    uint32_t player_gold = 0;
    uint32_t partner_gold = 0;
};

// The item tables the snapshot reads.
struct TradeFeedSources {
    engine::Res<items::Items> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    FieldStores stores;
    using bundle = engine::Bundle<decltype(items), decltype(displays), decltype(names), decltype(index), decltype(stores)>;
};

// Once per frame while an interface exists: the snapshot and the item-changed events, the owed
// lines, the owed cancel, the window's show, close or update, then the acceptance and money events.
void feed_trade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                engine::ResMut<TradeSession> trade, TradeFeedSources sources,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                engine::ResMut<ui_action::UiErrorKeys> errors, engine::Local<ui_script::VmMemo<FedTrade>> memo);

}  // namespace quarnel_app::ui_trade
