// The game side's way into the cvar slots and out of their queues.
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

// Each row replaces a slot under the same folded name whole, so a staged latched value goes with
// it. Of two rows that differ only in letter case, the later wins. Slots that no row names stay as
// they are.
void UiScript::seed_cvars(std::span<const cvars::SeededCvar> rows) {
    model::ModelMut model = model_mut();
    for (const cvars::SeededCvar& row : rows)
        model->cvar_state->slots.insert_or_assign(
            cvars::fold_name(row.name),
            cvars::CvarSlot{row.name, row.value, row.default_value, std::nullopt, row.latched});
}

// A slot that exists keeps its value and spelling and only gets the new default. A new slot starts
// from the saved base, or from the fallback when there is none: with "foo" saved as "1",
// registering "Foo" with "0" gives value "1" and default "0".
void UiScript::register_cvars(std::span<const std::pair<std::string, std::string>> pairs) {
    model::ModelMut model = model_mut();
    cvars::CvarState& state = model->cvar_state;
    for (const auto& [name, fallback] : pairs) {
        std::string key = cvars::fold_name(name);
        if (auto slot = state.slots.find(key); slot != state.slots.end()) {
            slot->second.default_value = fallback;
            continue;
        }
        // Looked up before the emplace, which moves `key` away.
        const auto base = state.saved_base.find(key);
        state.slots.emplace(std::move(key), cvars::CvarSlot{name, base != state.saved_base.end() ? base->second : fallback,
                                                            fallback, std::nullopt, false});
    }
}

// Replaces the earlier base whole and touches no slot, so it matters only to names registered
// afterwards.
void UiScript::set_cvar_saved_base(std::span<const std::pair<std::string, std::string>> pairs) {
    std::unordered_map<std::string, std::string> base;
    for (const auto& [name, value] : pairs) base.insert_or_assign(cvars::fold_name(name), value);
    model_mut()->cvar_state->saved_base = std::move(base);
}

// Overwrites the value even on a latched slot and drops what was staged, so nothing is left
// waiting. The write adds nothing to `changes`, unlike one made through set_cvar_engine.
void UiScript::set_cvar_host(std::string_view name, std::string_view value) {
    model::ModelMut model = model_mut();
    const auto slot = model->cvar_state->slots.find(cvars::fold_name(name));
    if (slot == model->cvar_state->slots.end()) {
        cvars::warn_unknown(*model, name);
        return;
    }
    slot->second.value = std::string(value);
    slot->second.latched_value.reset();
}

void UiScript::set_cvar_engine(std::string_view name, std::string_view value) {
    model::ModelMut model = model_mut();
    cvars::set_from_engine(*model, name, value);
}

void UiScript::set_cvar_read_only(std::string_view name, bool read_only) {
    model::ModelMut model = model_mut();
    if (read_only)
        model->cvar_state->read_only.insert(cvars::fold_name(name));
    else
        model->cvar_state->read_only.erase(cvars::fold_name(name));
}

// Gives the current value only; a write staged on a latched slot does not show here.
std::optional<std::string> UiScript::cvar(std::string_view name) const {
    const model::ModelRef model = model::host_borrow(lua());
    const auto slot = model->cvar_state->slots.find(cvars::fold_name(name));
    if (slot == model->cvar_state->slots.end()) return std::nullopt;
    return slot->second.value;
}

// Rows carry the slot's own spelling, not the folded key, and come in the map's unspecified order.
std::vector<std::tuple<std::string, std::string, std::string>> UiScript::cvars_snapshot() const {
    const model::ModelRef model = model::host_borrow(lua());
    std::vector<std::tuple<std::string, std::string, std::string>> out;
    out.reserve(model->cvar_state->slots.size());
    for (const auto& [key, slot] : model->cvar_state->slots) out.emplace_back(slot.name, slot.value, slot.default_value);
    return out;
}

// Takes and empties the queue in one step, so a change is handed out once.
std::vector<std::pair<std::string, std::string>> UiScript::take_cvar_changes() {
    return std::exchange(model_mut()->cvar_state->changes, {});
}

std::vector<std::pair<std::string, std::string>> UiScript::take_cvar_registrations() {
    return std::exchange(model_mut()->cvar_state->registrations, {});
}

}  // namespace quarnel_ui::script
