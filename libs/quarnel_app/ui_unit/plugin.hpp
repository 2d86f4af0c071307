// The game side's unit feeds: what the interface's unit, group, aura and name-plate functions read,
// built each frame from the replicated objects and the party roster and stored into the installed
// interpreter only where it changed (each feed keeps a memo per interpreter, so a new interface is
// told everything again), with the interface events fired after storing. Beside them the drain that
// applies the targeting requests of the scripts (TargetUnit and its kin, ClearTarget).
//
// Files:
//   plugin     this plug-in and its systems
//   snapshot   the interface's snapshot of one replicated unit
//   feeds      the unit, party, chained-unit and aura feeds, their memos and the events they fire
//   plates     the plate feed: the plate sizes, the level colours and the plates in view
//   requests   the targeting drain
// Systems, in order: UiFeed feed_units → feed_party → feed_chain_units → feed_auras; in the plate
// set after UiInput feed_nameplates (before the paint); after UiInput drain_unit_requests (before
// the targeting chain).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/target/script.hpp"

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_unit {

// The player, the target and the target's target, stored under "player", "target" and
// "targettarget"; with them the token table, the experience and rest values; fires "UNIT_HEALTH",
// "UNIT_LEVEL", "UNIT_NAME_UPDATE", "PLAYER_TARGET_CHANGED" and the others as their values change.
void feed_units(engine::World& world);
// The units the token table's chains end at, stored by GUID; the ones no longer listed are cleared.
void feed_chain_units(engine::World& world);
// The party members ("party1" … "party4") and the group snapshot; "PARTY_MEMBERS_CHANGED" and
// "PARTY_LEADER_CHANGED" when they change.
void feed_party(engine::World& world);
// The auras of the player, the target and the party members; "UNIT_AURA" for each unit whose auras
// changed.
void feed_auras(engine::World& world);
// The name plates over the units in view, synchronised into the plate pool, with the plate under
// the pointer (PlateHover) and the plate clicks (PlateClicks) handed to targeting.
void feed_nameplates(engine::World& world);
// The targeting requests the scripts queued (TargetUnit, AssistUnit, AssistByName, TargetLastEnemy,
// then TargetByName, then ClearTarget), applied to the selection.
void drain_unit_requests(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                         target::script::ScriptSelect select);

struct UiUnitPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_unit::UiUnitPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_unit
