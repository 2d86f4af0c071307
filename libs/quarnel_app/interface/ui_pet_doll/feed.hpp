// The pet paper doll: each frame the pet panel's model booth follows the pet and the facing its model
// frame asks for, and the pet's combat statistics go into the script host when they change, with
// the statistics events for "pet". A pet that goes away withdraws its record without events.
#pragma once

#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_pet_doll {

// The frame whose model shows the pet.
inline constexpr std::string_view kModelFrame = "PetModelFrame";

// What the feed last pushed into one interpreter: the pet's record, none after the pet went.
struct DollMemory {
    std::optional<quarnel_ui::script::char_stats::UnitCombatStats> stats;
};

// The system (UnitFeed); without a script host it does nothing.
void feed_pet_doll(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                   engine::Res<ui_pet::PetBar> bar, ui_pet::PetUnit unit, engine::ResMut<portrait::PetDollBooth> booth,
                   engine::Local<ui_script::VmMemo<DollMemory>> memo);

}  // namespace quarnel_app::ui_pet_doll
