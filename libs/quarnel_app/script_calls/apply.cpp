/*
 * Turns queued action button presses into casts, item uses and equips. `apply_script_calls` first
 * takes all `UseAction` calls out of the script machine, then passes each to `use_action`, which
 * finds the button in `PlayerActions` and branches on its type to `use_spell` or `use_item`. Those
 * read the player through `SelfView` and act through the world's resources, so a press sees what
 * earlier presses of the same frame changed there. A press that cannot be carried out is dropped,
 * mostly with a debug line, and is not queued again.
 */
#include "quarnel_app/script_calls/apply.hpp"

#include <optional>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/spell/cast_send.hpp"
#include "quarnel_app/spell/cast_target.hpp"
#include "quarnel_app/spell/targeting.hpp"
#include "quarnel_app/ui_action/attack_icons.hpp"
#include "quarnel_app/ui_action/drain.hpp"
#include "quarnel_app/ui_action/player_actions.hpp"
#include "quarnel_app/ui_action/spells.hpp"
#include "quarnel_app/ui_items/drain.hpp"
#include "quarnel_app/ui_items/positions.hpp"
#include "quarnel_app/ui_items/self_view.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/calls_take.hpp"

namespace quarnel_app::script_calls {

namespace apply_detail {

constexpr engine::log::Target kLog{"quarnel_app::script_calls"};
namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;

constexpr uint32_t kMeleeAttackSpell = 6603;

// Runs the attack as a registered system. The id is kept in `ScriptCallSystems`, so the system is
// registered on the first press and reused afterwards.
void press_attack(engine::World& world) {
    auto& systems = world.init_resource<ScriptCallSystems>();
    if (!systems.attack)
        systems.attack = world.register_system("quarnel_app::ui_action::press_attack", &ui_action::press_attack);
    if (!world.run_system(*systems.attack))
        engine::log::warn(kLog, "ui_action: the attack press could not run (the attack seam is missing)");
}

// The order of the checks decides what a press means: the melee swing, then ending a pending
// target pick, then cancelling an active toggle, and only then a new cast. Moving the cast up
// would cast again where a second press should switch something off.
void use_spell(engine::World& world, uint32_t spell, bool on_self) {
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    const auto* spells = world.res<ui_action::Spells>();
    const auto* row = spells ? spells->catalog.get(spell) : nullptr;
    spell::cast_send::CastLadder ladder{&world};
    // The melee spell does not reach `send_spell`. It still asks the ladder for the dead refusal
    // first, since the attack system is run directly.
    if (spell == kMeleeAttackSpell) {
        if (ladder.dead_refusal(spell, self.fields())) return;
        press_attack(world);
        return;
    }
    // Only a press of the same spell ends the pick here; a press of another spell goes on to the
    // checks below with the targeting still set.
    if (auto* targeting = world.res_mut<spell::targeting::SpellTargeting>(); targeting && targeting->spell_id == spell) {
        engine::log::debug(kLog, "ui_action: cast {} re-pressed — targeting toggles off", spell);
        *targeting = spell::targeting::SpellTargeting{};
        return;
    }
    // Both the catalog row and the player's fields are needed to tell whether the toggle is on.
    // Without either one the press is treated as an ordinary cast.
    if (row && self.fields() && ui_action::active_action_toggle(spell, *row, *self.fields())) {
        engine::log::debug(kLog, "ui_action: cast {} re-pressed — aura cancels", spell);
        if (auto* commands = world.res_mut<qnet::NetCommands>()) (void)commands->send(qnet::ClientCommand::make<CK::CancelAura>(spell));
        return;
    }
    auto context = spell::cast_target::CastTargeting{&world}.context();
    engine::log::debug(kLog, "ui_action: cast {} (target {}{})", spell,
                       context.selection ? fmt::format("{:#x}", *context.selection) : std::string("none"),
                       on_self ? ", on self" : "");
    // Comes after the log line, which therefore shows the player's real selection. Only this local
    // context changes: a self-cast with an enemy selected goes to the player and leaves the enemy
    // selected.
    if (on_self) context.selection = context.player;
    ladder.send_spell(spell, context, on_self);
}

// Finds the item by its entry, because the button stores no bag position. Equippable items are
// searched among the worn ones first and then in the bags; others only in the bags.
void use_item(engine::World& world, UiScript& host, uint32_t slot, uint32_t entry) {
    const auto* items = world.res<items::Items>();
    // Without a template neither the inventory type nor the charges are known, so the press is
    // dropped and the player has to press again.
    const items::ItemInfo* info = items ? items->template_of(entry, 0, world.res_mut<qnet::NetCommands>()) : nullptr;
    if (!info) {
        engine::log::debug(kLog, "ui_action: item action {} (entry {}) has no template yet — skipped", slot, entry);
        return;
    }
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    if (!self.fields() || !self.objects) return;
    // True for any charge count except 0 and -1, so 5 and -5 both count as charged. It matters
    // only to the search for items that cannot be equipped.
    const bool charged = info->spell_charges_0 != 0 && info->spell_charges_0 != -1;
    if (info->inventory_type != 0) {
        // The worn search must come first: with one copy worn and another in a bag, the press uses
        // the worn one instead of equipping the spare.
        if (const auto worn = ui_items::find_item(*self.fields(), *self.objects, entry, true, false)) {
            engine::log::debug(kLog, "ui_action: item action {} use (wire {}/{}, spell #{})", slot, worn->bag, worn->slot,
                               info->use_spell_index().value_or(0));
            (void)ui_items::drain::use_carried_item(world, host, *worn, entry, *info);
            return;
        }
        // A carried copy is equipped, not used, so an unworn item takes two presses: the first
        // asks for the equip, and one made once it is worn uses it.
        if (const auto carried = ui_items::find_item(*self.fields(), *self.objects, entry, false, false)) {
            engine::log::debug(kLog, "ui_action: item action {} auto-equip (wire {}/{})", slot, carried->bag, carried->slot);
            ui_items::drain::ItemSends sends = ui_items::drain::ItemSends::of(world, host, self);
            (void)ui_items::drain::send_auto_equip(sends, carried->bag, carried->slot, carried->guid, false);
            return;
        }
    } else if (const auto carried = ui_items::find_item(*self.fields(), *self.objects, entry, false, charged)) {
        engine::log::debug(kLog, "ui_action: item action {} use (wire {}/{}, spell #{})", slot, carried->bag,
                           carried->slot, info->use_spell_index().value_or(0));
        (void)ui_items::drain::use_carried_item(world, host, *carried, entry, *info);
        return;
    }
    engine::log::debug(kLog, "ui_action: item action {} (entry {}) is nowhere in the inventory — skipped", slot, entry);
}

}  // namespace apply_detail

void use_action(engine::World& world, UiScript& host, uint32_t slot, bool on_self) {
    using namespace apply_detail;
    // Maps the 1-based slot to the 0-based button key: 1 becomes 0 and 256 becomes 255.
    const uint32_t index = slot == 0 ? 0 : slot - 1;
    // Must precede the cast to `uint8_t` below: slot 257 gives index 256, which would wrap to 0
    // and press the first button.
    if (index > 255) return;
    const auto* actions = world.res<ui_action::PlayerActions>();
    // Without the resource `found` is an empty iterator that must not be compared, so the next
    // condition tests `actions` first.
    const auto found = actions ? actions->buttons.find(uint8_t(index)) : decltype(actions->buttons)::const_iterator{};
    if (!actions || found == actions->buttons.end()) {
        engine::log::debug(kLog, "ui_action: UseAction({}) on an empty slot", slot);
        return;
    }
    // Copied by value, because the use paths below change the world that owns the button map.
    const ui_action::ActionButton button = found->second;
    switch (button.type) {
        case ui_action::kActionSpell: use_spell(world, button.action, on_self); break;
        case ui_action::kActionItem: use_item(world, host, slot, button.action); break;
        case ui_action::kActionMacro:
            engine::log::debug(kLog, "ui_action: macro action {} (macro {}) is not run from the bar yet", slot, button.action);
            break;
        default:
            engine::log::debug(kLog, "ui_action: action {} kind {:#04x} has no use path", slot, button.type);
            break;
    }
}

void apply_script_calls(engine::World& world) {
    auto* vm = ui_script::installed_vm(world);
    auto* slot = world.non_send_mut<ui_script::InstalledHost>();
    // Returns before anything is taken, so without a host the queue is left as it is.
    if (!vm || !slot) return;
    using Call = quarnel_ui::script::calls::ScriptCall;
    // A value takes the call out of the queue; `nullopt` leaves it there for the drain that
    // handles its kind.
    const auto presses = vm->take_calls_where([](Call& call) -> std::optional<quarnel_ui::script::calls::ActionUse> {
        if (const auto* use = std::get_if<Call::UseAction>(&call.call)) return use->use;
        return std::nullopt;
    });
    if (presses.empty()) return;
    // The loop works on this local share and no longer needs `slot`, which points into the world
    // that each press may change.
    const ui_script::InstalledHost host = slot->share();
    for (const auto& press : presses) use_action(world, host.seam(), press.slot, press.on_self);
}

}  // namespace quarnel_app::script_calls
