// What the player asks of the guild registrar and the charter. Once per frame, after the interface's
// input, the drain takes the charter requests the interface queued, in their order, checks each
// against the open registrar window and the shown charter, and asks the server: buying a charter,
// turning one in, signing, offering, renaming, declining by closing, opening the tabard designer from
// the registrar; the guild-name refusals of the interface's own checks become charter lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/petition/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
class Objects;
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
struct SelfGuid;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::ui_action {
struct UiErrorKeys;
}
namespace quarnel_app::ui_tabard {
struct TabardOpen;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_petition::feed {

using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::petition::PetitionRequest;

// The guild charter item.
inline constexpr uint32_t kGuildCharterEntry = 5863;

// The key a guild-name refusal shows: the four the interface's checks give stand as they are,
// anything else reads as an invalid name.
[[nodiscard]] std::string_view guild_name_refusal_key(std::string_view key);

// The player wears his own shape: display id and native display id both set and equal, or both
// unset.
[[nodiscard]] bool in_own_shape(const ObjectFields& player);

// Everything one request reads and writes besides the interface. Each pointer may be null: a
// missing source reads as nothing known.
struct PetitionDrain {
    GuildRegistrarState* registrar = nullptr;
    PetitionState* charter = nullptr;
    const names::NameCache* names = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;  // with the player's fields, for the charter item
    const ObjectFields* player = nullptr;
    uint64_t self = 0;                     // the player's GUID, 0 while unknown
    std::optional<uint64_t> target;        // the current selection
    std::optional<uint64_t> tabard_npc;    // the NPC of an open tabard designer
    ::quarnel_app::net::NetCommands* commands = nullptr;
    ui_action::UiErrorKeys* errors = nullptr;
};

// Carries out one request.
void handle_request(const PetitionRequest& request, PetitionDrain& drain);

// The charter requests' shell: the sources the requests read of the rest of the game.
struct PetitionRequestSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self_entity;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self;
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<ui_tabard::TabardOpen>> tabard;
    using bundle = engine::Bundle<decltype(names), decltype(index), decltype(stores), decltype(self_entity),
                                  decltype(player), decltype(self), decltype(selection), decltype(tabard)>;
};

// Every queued charter request once per frame, in queue order; without an interface nothing runs.
void drain_petition(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::ResMut<GuildRegistrarState> registrar, engine::ResMut<PetitionState> charter,
                    PetitionRequestSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                    engine::Option<engine::ResMut<ui_action::UiErrorKeys>> errors);

}  // namespace quarnel_app::ui_petition::feed
