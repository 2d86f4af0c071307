// The aura feed: the auras of the player, the target, the target's target and the party members. It
// keeps a memo per interpreter, so a new interface is told everything again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_app/ui_unit/snapshot.hpp"
#include "quarnel_ui/script/aura/state.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_unit {

using AuraState = quarnel_ui::script::aura::AuraState;

// What the aura feed last stored into the installed interpreter.
struct UnitsMemo {
    std::optional<std::vector<AuraState>> player_auras;
    std::map<uint64_t, std::vector<AuraState>> unit_auras;
};

struct UnitFeedMemos {
    ui_script::VmMemo<UnitsMemo> memo;
};

// The auras of the player, the target and the party members; "UNIT_AURA" for each unit whose auras
// changed.
void feed_auras(engine::World& world);

}  // namespace quarnel_app::ui_unit
