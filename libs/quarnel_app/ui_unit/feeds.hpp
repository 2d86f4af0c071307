// The party and aura feeds, until the party feed is rebuilt: the party members' views ("party1" …
// "party4") with their unit events and the group snapshot, and the auras of the player, the target,
// the target's target and the party members. Both keep a memo per interpreter, so a new interface is
// told everything again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_app/ui_unit/snapshot.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_unit {

using AuraState = quarnel_ui::script::aura::AuraState;
using PartyState = quarnel_ui::script::party::PartyState;

// What the party and aura feeds last stored into the installed interpreter.
struct UnitsMemo {
    std::map<std::string, UnitState> by_token;  // "party1" … "party4"
    std::optional<PartyState> party;
    std::optional<std::vector<AuraState>> player_auras;
    std::map<uint64_t, std::vector<AuraState>> unit_auras;
};

struct UnitFeedMemos {
    ui_script::VmMemo<UnitsMemo> memo;
    // The party feed's place in the frame's changed update fields.
    engine::MessageCursor party_fields;
};

// The party members of the group's own sub-group ("party1" … "party4") and the group snapshot;
// "PARTY_MEMBERS_CHANGED" when the roster changes, then the unit events of each member.
void feed_party(engine::World& world);
// The auras of the player, the target and the party members; "UNIT_AURA" for each unit whose auras
// changed.
void feed_auras(engine::World& world);

}  // namespace quarnel_app::ui_unit
