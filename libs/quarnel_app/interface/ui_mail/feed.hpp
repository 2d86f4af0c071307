// The mailbox as the interface sees it. Once per frame the feed shows the lines answering inbox
// actions and sent letters, tells the interface which inbox positions went, pushes the inbox rows,
// the gift packages and the stationeries the player may use when they differ from what this
// interpreter last got, fires the mailbox's open and close events, and runs the new-mail countdown
// behind the interface's new-mail indicator.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_mail/pending.hpp"
#include "quarnel_app/interface/ui_mail/rows.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/mail/state.hpp"

namespace quarnel_formats::packages {
struct PackageRow;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::entities {
struct ItemDisplays;
struct RandomProperties;
}  // namespace quarnel_app::entities
namespace quarnel_app::net {
class Objects;
struct Guid;
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::world_state {
struct WorldStates;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_mail {

using MailSnapshot = quarnel_ui::script::mail::MailState;
using PackageView = quarnel_ui::script::mail::PackageView;
using StationeryView = quarnel_ui::script::mail::StationeryView;

// The stationery whose row has this flag is offered whether the player carries its item or not.
inline constexpr uint32_t kStationeryAlwaysOffered = 1;

// One gift package as the compose panel lists it.
[[nodiscard]] PackageView package_view(const quarnel_formats::packages::PackageRow& row);

// What the stationery list reads. Unknown item templates are asked for once through `commands`
// and leave their stationery out until they arrive.
struct StationerySources {
    const items::Items* items = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    // The player's fields and the objects his bags are read through; none before the player exists.
    const quarnel_protocol::messages::update_object::fields::ObjectFields* player = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;
};

// The stationeries the player may write on, cheapest first (ties by stationery id): those whose item
// he carries in his bags and those offered to everyone. One he does not carry is bought with the
// letter and shows its item's buy price; one he carries costs nothing (no cost).
[[nodiscard]] std::vector<StationeryView> stationery_views(const quarnel_formats::stationery::StationeryCatalog& catalog,
                                                           const StationerySources& from);

// What the feed last told one interpreter.
struct MailFeedMemo {
    std::optional<MailSnapshot> state;
    std::optional<uint64_t> mailbox;  // the mailbox open at the last run
    bool new_mail = false;
    bool packages = false;
    std::vector<StationeryView> stationeries;
};

using SelfIdentity = engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                                   engine::With<::quarnel_app::net::SelfPlayer>>;

// The tables and objects the rows and stationeries read.
struct MailFeedSources {
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<Stationery>> stationery;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self_entity;
    SelfIdentity self;
    engine::Option<engine::Res<world_state::WorldStates>> states;
    engine::Option<engine::Res<engine::FrameTime>> time;
    using bundle = engine::Bundle<decltype(items), decltype(displays), decltype(stationery), decltype(names),
                                  decltype(index), decltype(stores), decltype(self_entity), decltype(self),
                                  decltype(states), decltype(time)>;
};

struct MailFeedExtras {
    engine::Option<engine::Res<Packages>> packages;
    engine::Option<engine::Res<entities::RandomProperties>> properties;
    ui_action::MessageSink sink;
    engine::Local<ui_script::VmMemo<MailFeedMemo>> memo;
    using bundle = engine::Bundle<decltype(packages), decltype(properties), decltype(sink),
                                  decltype(memo)>;
};

// Once per frame while an interface exists.
void feed_mail(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<MailOpen> mailbox,
               MailFeedSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
               engine::ResMut<pending::MailPending> pending, MailFeedExtras extras);

}  // namespace quarnel_app::ui_mail
