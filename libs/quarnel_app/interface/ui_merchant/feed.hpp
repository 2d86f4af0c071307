// The vendor window as the interface sees it. Every frame the feed shows the server's queued
// refusals, keeps the player's money current ("PLAYER_MONEY"), and rebuilds the vendor snapshot;
// when the snapshot, the vendor's name or the vendor itself changed since this interpreter last saw
// it, it pushes the snapshot and fires "MERCHANT_SHOW", "MERCHANT_UPDATE" or "MERCHANT_CLOSED".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_merchant/rows.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_merchant {

using MerchantState = quarnel_ui::script::merchant::MerchantState;

// What a snapshot reads besides the vendor state. Templates missing from the cache are asked for once
// through `commands`.
struct SnapshotSources {
    const items::Items* items = nullptr;  // none: no template is known
    const entities::ItemDisplays* displays = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;  // none: no buyback rows
    const ObjectFields* player = nullptr;                  // none: no buyback rows
    const ObjectFields* vendor = nullptr;                  // none: the vendor cannot repair
    ::quarnel_app::net::NetCommands* commands = nullptr;
};

// The vendor as the interface is shown it; none while no vendor is open. The vendor rows follow the
// server's list, the buyback rows the buyback order.
std::optional<MerchantState> snapshot(const MerchantOpen& merchant, const SnapshotSources& from);

// What the feed last pushed into one interpreter.
struct FedMerchant {
    std::optional<MerchantState> state;
    std::optional<uint64_t> money;
    std::optional<std::string> name;
    std::optional<uint64_t> vendor;
};

// The events a push fires against what was last fed, in order; every one but "MERCHANT_CLOSED"
// carries the vendor's name. `drop_close` asks for the interface's queued close request to be dropped
// once they have fired: the window moved to another vendor, and the close its closed handler queued
// was meant for the old one.
struct MerchantEvents {
    std::vector<std::string_view> events;
    bool drop_close = false;
    bool operator==(const MerchantEvents&) const = default;
};
// None when nothing changed and nothing is pushed.
std::optional<MerchantEvents> merchant_events(const FedMerchant& last, const std::optional<MerchantState>& now,
                                              const std::optional<std::string>& name, std::optional<uint64_t> vendor);

// The replicated objects the feed reads: the player's fields and the vendor's among the others.
struct MerchantObjects {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    OtherStores others;
    using bundle =
        engine::Bundle<decltype(index), decltype(stores), decltype(self), decltype(player), decltype(others)>;
};

// The tables the rows and the name read.
struct MerchantTables {
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<names::NameCache>> names;
    using bundle = engine::Bundle<decltype(items), decltype(displays), decltype(names)>;
};

// Once per frame while an interface exists: the refusals under "ui_merchant", the money, then the
// vendor snapshot and its events against this interpreter's memo.
void feed_merchant(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<MerchantOpen> merchant, engine::ResMut<MerchantErrors> errors, MerchantObjects objects,
                   MerchantTables tables, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedMerchant>> memo);

}  // namespace quarnel_app::ui_merchant
