/*
 * Builds the pet bar's slot views from the PetBar, the pet's object and the spell records, and
 * pushes them into the script host. feed_pet_bar runs slot_view over the action words, then
 * compares the result with the memory of the last push in two parts: the bar itself and the
 * cooldowns. A change in either pushes the views, but only a change of the bar part fires an
 * event. fire_pet_cooldown_events watches the cooldown revision separately, so cooldown events do
 * not depend on that comparison.
 */
#include "quarnel_app/interface/ui_pet/feed.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_pet::bar {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet"};

// Keys handed over in place of a finished name and icon path; keyed() marks such a view with
// is_token.
struct Keys {
    std::string_view name, texture;
};
// Indexed by the command id in the word, so the order is fixed and slot_view's limit of 3 must
// match the length.
constexpr Keys kCommands[] = {{"PET_ACTION_WAIT", "PET_WAIT_TEXTURE"},
                              {"PET_ACTION_FOLLOW", "PET_FOLLOW_TEXTURE"},
                              {"PET_ACTION_ATTACK", "PET_ATTACK_TEXTURE"},
                              {"PET_ACTION_DISMISS", "PET_DISMISS_TEXTURE"}};
// Indexed by the reaction id, 0 to 2, under the same rule.
constexpr Keys kReactions[] = {{"PET_MODE_PASSIVE", "PET_PASSIVE_TEXTURE"},
                               {"PET_MODE_DEFENSIVE", "PET_DEFENSIVE_TEXTURE"},
                               {"PET_MODE_AGGRESSIVE", "PET_AGGRESSIVE_TEXTURE"}};

PetActionView keyed(uint32_t word, const Keys& keys, bool active) {
    PetActionView view;
    view.name = std::string(keys.name);
    view.texture = std::string(keys.texture);
    view.is_token = true;
    view.is_active = active;
    view.action = word;
    return view;
}

// The cooldown parts of two view lists are the same.
bool same_cooldowns(const std::vector<std::optional<Cooldown>>& memo, const std::vector<PetActionView>& views) {
    // The lists differ in length when a pet appears or goes, and this check keeps memo[i] within
    // range.
    if (memo.size() != views.size()) return false;
    for (size_t i = 0; i < views.size(); ++i)
        if (memo[i] != views[i].cooldown) return false;
    return true;
}

// The views as the bar part compares them: without their cooldowns, which the cooldown part holds.
std::vector<PetActionView> without_cooldowns(std::vector<PetActionView> views) {
    // Works on its own copy, so the caller's views keep their cooldowns for the push.
    for (auto& view : views) view.cooldown.reset();
    return views;
}

}  // namespace feed_detail

bool active_aura_press(uint32_t word, const ObjectFields* pet, const SpellDisplay* row) {
    if (word == 0 || !is_spell_word(word) || !pet || !row) return false;
    return ui_action::active_action_toggle(word_id(word), *row, *pet);
}

// With mode 0x0102 the low byte 2 lights the aggressive slot and the next byte 1 the follow slot.
// The attack slot is also lit by attack_active, whatever command the mode holds.
PetActionView slot_view(uint32_t word, const PetBar& bar, const SpellDisplay* row, std::optional<Cooldown> cooldown,
                        bool attack_active, bool aura_active) {
    using namespace feed_detail;
    const uint16_t id = word_id(word);
    const uint8_t kind = word_kind(word);
    PetActionView view;
    if (kind == kKindReaction && id <= 2) {
        // While the actions are disabled the pet shows as passive.
        const uint32_t reaction = bar.actions_disabled() ? 0 : (bar.mode & 0xFF);
        view = keyed(word, kReactions[id], reaction == id);
    } else if (kind == kKindCommand && id <= 3) {
        const bool attacking = id == kCommandAttack && attack_active;
        // The shifted mode is not masked: a bit set above the command byte makes it larger than 3,
        // and then no command matches by mode.
        view = keyed(word, kCommands[id], (bar.mode >> 8) == id || attacking);
        view.attack_active = attacking;
    } else if (word != 0 && is_spell_word(word) && row) {
        view.name = row->name;
        view.subtext = row->rank;
        view.texture = aura_active ? row->active_icon : row->icon;
        view.spell = id;
        view.cooldown = cooldown;
        view.autocast_allowed = (word & kAutocastAllowed) != 0;
        view.autocast_enabled = (word & kAutocastOn) != 0;
        view.passive = row->passive;
        view.action = word;
    } else {
        // An empty slot or a spell without a record keeps its word but has no name, so it is not
        // counted as occupied.
        view.action = word;
    }
    return view;
}

void feed_pet_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                  engine::Option<engine::Res<ui_action::Spells>> spells,
                  engine::Option<engine::Res<ui_script::UiClock>> clock, PetUnit unit,
                  engine::Local<ui_script::VmMemo<PetBarMemory>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    PetBarMemory& memory = memo->get(host);
    const PetBar& state = *bar;
    const auto now = spell::cooldowns::Clock::now();
    // Without an interface clock, the present moment stands for interface time 0.
    const ui_script::UiClock ui_clock = clock ? **clock : ui_script::UiClock{0.0, now};

    // The GUID can be set while the object is not found. The bar then still shows its slots, but
    // neither usable nor editable.
    const ObjectFields* pet = state.pet_guid != 0 ? unit.store(state.pet_guid) : nullptr;
    const bool editable = pet && (pet->unit_flags() & kPossessedFlag) == 0;
    const bool usable = pet && unit.usable_pet(state) != nullptr;

    if (state.expires_at) {
        // Changes a clock time into interface seconds: an expiry 25 s after ui_clock.at, with
        // ui_clock.now at 100, gives 125. This is pushed on each run, ahead of the early return
        // below.
        const double ahead = std::chrono::duration<double>(*state.expires_at - ui_clock.at).count();
        host.set_pet_expiry(ui_clock.now + ahead);
    } else {
        host.set_pet_expiry(std::nullopt);
    }

    // Stays empty without a pet, which clears the slots in the interface.
    std::vector<PetActionView> views;
    if (state.pet_guid != 0) {
        views.reserve(kBarSlots);
        for (const uint32_t word : state.actions) {
            const SpellDisplay* row = spells && is_spell_word(word) ? (*spells)->get(word_id(word)) : nullptr;
            std::optional<Cooldown> cooldown;
            if (row) {
                const auto info = state.pet_cooldowns.info(word_id(word), 0, row, now);
                if (const auto triple = info.ui_triple(ui_clock.at, ui_clock.now))
                    cooldown = Cooldown{triple->start_ms, triple->duration_ms, triple->enabled};
            }
            views.push_back(slot_view(word, state, row, cooldown, state.attack_active,
                                      active_aura_press(word, pet, row)));
        }
    }

    const bool has_pet = state.pet_guid != 0;
    std::vector<PetActionView> shown = without_cooldowns(views);
    // The first run has nothing in memory.shown, so it pushes and announces even a hidden bar.
    // Comparing the generation also announces a press that selects the mode already set.
    const bool bar_same = memory.shown && memory.shown->generation == state.generation &&
                          memory.shown->has_pet == has_pet && memory.shown->usable == usable &&
                          memory.shown->editable == editable && memory.shown->views == shown;
    const bool cooldowns_same = same_cooldowns(memory.cooldowns, views);
    if (bar_same && cooldowns_same) return;

    // Must come before either push, since both move the views away.
    memory.cooldowns.clear();
    for (const auto& view : views) memory.cooldowns.push_back(view.cooldown);
    // Cooldowns alone changed: the host gets the new views, and memory.shown still describes the
    // bar.
    if (bar_same) {
        host.set_pet_actions(has_pet, usable, editable, std::move(views));
        return;
    }
    size_t occupied = 0;
    for (const auto& view : views) occupied += view.name.has_value();
    engine::log::debug(kLog, "ui_pet: bar {} ({} occupied slot(s), {}{})", has_pet ? "shown" : "hidden", occupied,
                       usable ? "usable" : "disabled", editable ? "" : ", possessed");
    memory.shown = PetBarMemory::Shown{state.generation, has_pet, usable, editable, std::move(shown)};
    // The views are set before the event fires, so a handler that reads the bar finds the new
    // state.
    host.set_pet_actions(has_pet, usable, editable, std::move(views));
    host.fire_event("PET_BAR_UPDATE", {});
}

void fire_pet_cooldown_events(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                              engine::Res<PetBar> bar,
                              engine::Local<ui_script::VmMemo<ui_script::gate::Watch>> watch) {
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    // `reset` tells the watch that its memory is new for this interpreter, so the present revision
    // is not mistaken for a new cooldown.
    auto [seen, reset] = watch->get_reset(host);
    if (!seen.changed(bar->pet_cooldowns.revision, reset)) return;
    for (const char* event : {"ACTIONBAR_UPDATE_COOLDOWN", "SPELL_UPDATE_COOLDOWN", "PET_BAR_UPDATE_COOLDOWN"})
        host.fire_event(event, {});
}

}  // namespace quarnel_app::ui_pet::bar
