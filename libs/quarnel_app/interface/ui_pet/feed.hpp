// The pet bar feed: the ten slot views of the pet bar pushed into the interface each frame they
// change, with "PET_BAR_UPDATE" when what the bar shows changed, and the pet cooldown events when
// the pet's cooldown records gain a start.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/pet/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_pet::bar {

using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::script::action::Cooldown;
using quarnel_ui::script::pet::PetActionView;

// What the feed last pushed into one interpreter.
struct PetBarMemory {
    struct Shown {
        uint32_t generation = 0;
        bool has_pet = false;
        bool usable = false;
        bool editable = false;
        std::vector<PetActionView> views;  // without their cooldowns
        bool operator==(const Shown&) const = default;
    };
    std::vector<std::optional<Cooldown>> cooldowns;  // per slot, as last pushed
    std::optional<Shown> shown;                      // the last bar announced
};

// A spell slot shows its active state: a spell with an active icon whose aura sits on the pet with
// its first flag bit set.
[[nodiscard]] bool active_aura_press(uint32_t word, const ObjectFields* pet, const SpellDisplay* row);

// One slot's view: a reaction or command by its keys, a known spell by its row, anything else empty.
[[nodiscard]] PetActionView slot_view(uint32_t word, const PetBar& bar, const SpellDisplay* row,
                                      std::optional<Cooldown> cooldown, bool attack_active, bool aura_active);

// Each frame with an interface: the expiry, then the views when they changed; "PET_BAR_UPDATE" when
// the bar part changed (a cooldown change alone pushes without an event).
void feed_pet_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                  engine::Option<engine::Res<ui_action::Spells>> spells,
                  engine::Option<engine::Res<ui_script::UiClock>> clock, PetUnit unit,
                  engine::Local<ui_script::VmMemo<PetBarMemory>> memo);

// The three cooldown events when the pet's cooldown start counter moved; a new interpreter's first
// value is taken silently.
void fire_pet_cooldown_events(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                              engine::Res<PetBar> bar,
                              engine::Local<ui_script::VmMemo<ui_script::gate::Watch>> watch);

}  // namespace quarnel_app::ui_pet::bar
