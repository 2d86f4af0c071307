// The memos of the unit feeds and the pure decisions they make: which interface events a changed
// snapshot calls for, and the group snapshot built from the party roster.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_app/ui_unit/snapshot.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace quarnel_app::ui_unit {

using AuraState = quarnel_ui::script::aura::AuraState;
using PartyState = quarnel_ui::script::party::PartyState;

// One interface event with its first argument (a unit token, or none).
struct UnitEvent {
    std::string name;
    std::optional<std::string> unit;
    bool operator==(const UnitEvent&) const = default;
};

// The events that storing `now` under `token` in place of `before` fires: "PLAYER_TARGET_CHANGED"
// when "target" names another unit (or none); otherwise "UNIT_NAME_UPDATE", "UNIT_HEALTH",
// "UNIT_MAXHEALTH", the power event of the unit's power type, "UNIT_LEVEL" and "UNIT_FLAGS" for the
// values that differ (all of them for a unit that appeared under the token).
std::vector<UnitEvent> unit_events(const std::string& token, const std::optional<UnitState>& before,
                                   const std::optional<UnitState>& now);

// What the feeds last stored into the installed interpreter.
struct UnitsMemo {
    std::map<std::string, std::optional<UnitState>> by_token;
    std::map<uint64_t, UnitState> by_guid;
    std::optional<std::pair<uint32_t, uint32_t>> xp;
    // (rest-state id, rested experience, resting), (partial play time, no play time left) and
    // (combo points, their holder).
    std::optional<std::tuple<uint8_t, uint32_t, bool>> rest;
    std::optional<std::pair<bool, bool>> play_time;
    std::optional<std::pair<uint8_t, uint64_t>> combo;
    std::optional<PartyState> party;
    std::optional<std::vector<AuraState>> player_auras;
    std::map<uint64_t, std::vector<AuraState>> unit_auras;
};

struct UnitFeedMemos {
    ui_script::VmMemo<UnitsMemo> memo;
};

}  // namespace quarnel_app::ui_unit
