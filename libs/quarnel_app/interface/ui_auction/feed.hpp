// The auction house as the interface sees it: once per frame the queued lines are shown (those that
// name an item wait for its template), the browse categories and the three sorted lists are pushed
// when they differ from what the interpreter last got, the house's events fire, the sell slot is
// watched and the interface is told whether a browse query may go out now. Nothing happens while the
// interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/auction/state.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
struct RandomProperties;
}  // namespace quarnel_app::entities
namespace quarnel_app::items {
struct ItemSubClasses;
}
namespace quarnel_app::ui_items {
struct ItemClasses;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_auction {

struct AuctionHouses;

using AuctionSnapshot = quarnel_ui::script::auction::AuctionState;
using quarnel_ui::script::auction::AuctionCategory;
using quarnel_ui::script::auction::AuctionListState;
using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using EngineTime = engine::Option<engine::Res<engine::FrameTime>>;

// What the rows of a list are resolved against, shared by the feed and the drain so that a row
// number the interface names is the row it was shown.
struct AuctionRowWorld {
    engine::Res<items::Items> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands;
    engine::Option<engine::Res<entities::RandomProperties>> properties;
    engine::Query<const ::quarnel_app::net::Guid&, engine::With<::quarnel_app::net::SelfPlayer>> self;
    using bundle = engine::Bundle<decltype(items), decltype(displays), decltype(names), decltype(commands),
                                  decltype(properties), decltype(self)>;

    [[nodiscard]] RowSources sources();
    // The first entity marked as the player; none before it exists.
    [[nodiscard]] std::optional<uint64_t> own();
    [[nodiscard]] ::quarnel_app::net::NetCommands* channel();
};

// Seconds on the engine's clock; 0 without one.
[[nodiscard]] double engine_seconds(const EngineTime& time);
// No throttle, or its moment reached.
[[nodiscard]] bool may_query(const AuctionOpen& open, double now) noexcept;

// The open house's snapshot: each list's sorted rows, its sort keys and a total never below its row
// count, and the house's deposit percentage (0 without the table or for an id it lacks); none while
// closed.
[[nodiscard]] std::optional<AuctionSnapshot> snapshot(const AuctionOpen& open, std::optional<uint64_t> own,
                                                      const RowSources& sources, const AuctionHouses* houses);

// What the feed last told one interpreter.
struct AuctionMemos {
    ui_script::VmMemo<std::optional<AuctionSnapshot>> state;
    ui_script::VmMemo<std::optional<uint64_t>> auctioneer;
    // None for a new interpreter, so that it is always told once: its own default may differ.
    ui_script::VmMemo<std::optional<bool>> can_query;
    ui_script::VmMemo<std::optional<std::pair<int64_t, uint32_t>>> sell_slot;
    ui_script::VmMemo<std::vector<AuctionCategory>> categories;
};

// The catalogs the feed reads beside the rows.
struct AuctionTables {
    engine::Option<engine::Res<ui_items::ItemClasses>> classes;
    engine::Option<engine::Res<items::ItemSubClasses>> subclasses;
    engine::Option<engine::Res<AuctionHouses>> houses;
    using bundle = engine::Bundle<decltype(classes), decltype(subclasses), decltype(houses)>;
};

void feed_auction(ScriptHost host, engine::ResMut<AuctionOpen> open, AuctionRowWorld rows, EngineTime time,
                  AuctionTables tables, ui_action::MessageSink sink, engine::Local<AuctionMemos> memos);

}  // namespace quarnel_app::ui_auction
