// The party feed: once per frame it pushes the player's party and raid into the interface (the
// roster snapshot, the views of the member and pet tokens, the saved raid instances, the ready
// check) and fires the group events ("PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED",
// "RAID_ROSTER_UPDATE" ...). It also moves the ready-check chat lines the interface made into the
// chat log. What it pushed is remembered per interface in `FedParty`, so that a value is pushed and
// an event fired only on a difference; a feed gate skips the pass when nothing it reads changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/members.hpp"
#include "quarnel_app/interface/ui_party/pets.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_world::terrain {
struct CurrentArea;
struct MapCatalogRes;
}  // namespace quarnel_world::terrain

namespace quarnel_app::ui_party::feed {

using quarnel_ui::script::party::PartyMemberInfo;
using quarnel_ui::script::party::PartyState;
using quarnel_ui::script::party::RaidMemberInfo;
using quarnel_ui::script::party::SavedInstanceInfo;

// One raid row as far as "RAID_ROSTER_UPDATE" cares.
struct RaidKey {
    uint64_t guid = 0;
    uint32_t rank = 0;
    uint32_t subgroup = 0;
    bool online = false;
    bool operator==(const RaidKey&) const = default;
};

// The group state's counters as last seen.
struct SeenCounters {
    uint32_t list = 0;
    uint32_t raid_roster = 0;
    uint32_t instances = 0;
    uint32_t ready_check = 0;
    uint32_t ready_check_reset = 0;
};

// What the party feed last pushed into one interface.
struct FedParty {
    std::optional<LootRule> loot;
    ui_script::gate::Watch names_seen;  // the name cache's change counter
    std::optional<std::optional<uint32_t>> area_seen;  // the player's area (itself optional)
    pets::FedPets party_pets;
    std::vector<pets::FedPet> raid_pets;  // grown to 40 on first use
    std::vector<RaidKey> raid_key;
    std::vector<SavedInstanceInfo> instances;
    std::optional<std::string> invite;
    std::optional<PartyState> roster;
    members::FedMembers members;
    uint64_t leader = 0;
    size_t answers_passed = 0;
    std::array<uint64_t, 8> raid_targets{};
    SeenCounters seen;
};

// One raid row: rank 2 for the group's leader, else 1 for the assistant bit (0x80 of `flags`);
// the sub-group is the flags' low three bits; class names from the class id.
RaidMemberInfo raid_roster(std::string name, const GroupState& group, uint64_t guid, uint8_t flags, uint32_t level,
                           std::optional<std::string> zone, bool online, bool dead, std::optional<uint8_t> class_id);

// The interface's name of a loot method byte; 3 and unknown bytes are "group".
std::string_view loot_method_text(uint8_t method);

// The stores the feed watches: those changed since it last ran, those removed, and the frame's
// changed update fields.
struct PartyStores {
    pets::ChangedStores changed;
    engine::RemovedComponents<::quarnel_app::net::ObjectStore> removed;
    engine::MessageReader<::quarnel_app::net::FieldChanged> fields;
    using bundle = engine::Bundle<decltype(changed), decltype(removed), decltype(fields)>;
};

// The tables the roster names its zones and instances from.
struct PlaceTables {
    engine::Option<engine::Res<area::AreaTableRes>> areas;
    engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area;
    engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>> maps;
    using bundle = engine::Bundle<decltype(areas), decltype(area), decltype(maps)>;
};

using SelfStore = engine::Query<engine::Entity, const ::quarnel_app::net::ObjectStore&,
                                const ::quarnel_app::net::Guid&, engine::With<::quarnel_app::net::SelfPlayer>>;

void feed_party(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, ui_unit::SnapshotTables tables,
                engine::Res<GroupState> group, pets::Lookup lookup, PartyStores stores, SelfStore self,
                engine::Option<engine::Res<target::relations::Factions>> factions, pets::Names names,
                PlaceTables places, engine::Local<ui_script::VmMemo<FedParty>> memo,
                engine::ResMut<ui_chat::feed::ChatLog> chat);

}  // namespace quarnel_app::ui_party::feed
