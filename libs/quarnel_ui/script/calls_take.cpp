/*
 * Lets the game side pull requests of a single kind out of the shared script-call queue. Each take
 * builds a selector for its kind and hands it to `take_calls_where`, which removes the matches in
 * one pass and closes up the rest. Results keep the issue order within a kind, but the order
 * between kinds is not in them: it depends on the sequence in which the caller makes its takes.
 * Kinds that carry no data answer only whether one was queued.
 */
#include "quarnel_ui/script/calls_take.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel_ui::script {

namespace calls_take_detail {

using calls::ScriptCall;

// A selector accepting the one kind K and mapping it with `payload`.
template <class K, class F>
auto accept_kind(F payload) {
    // An empty optional tells the pass to keep the call; a value means the call is removed. The
    // payload's type is worked out from what the function returns for a K, so each take needs to
    // name only its kind.
    return [payload](ScriptCall& call) -> std::optional<decltype(payload(std::declval<K&>()))> {
        if (auto* kind = std::get_if<K>(&call.call)) return payload(*kind);
        return std::nullopt;
    };
}

// Removes every call of the kind, not just the first: three queued ClearTarget calls give a single
// true, and the next take gives false.
template <class K>
bool take_any(UiScript& host) {
    return !host.take_calls_where(accept_kind<K>([](K&) { return true; })).empty();
}

}  // namespace calls_take_detail

namespace ctd = calls_take_detail;
using calls::ScriptCall;

std::vector<calls::SelectionRequest> UiScript::take_selection_requests() {
    // Moving out of the call is fine here, because a matched call is dropped from the queue in the
    // same pass.
    return take_calls_where(ctd::accept_kind<ScriptCall::Select>([](ScriptCall::Select& c) { return std::move(c.request); }));
}

std::vector<std::pair<std::string, bool>> UiScript::take_target_by_name_requests() {
    return take_calls_where(ctd::accept_kind<ScriptCall::TargetByName>(
        [](ScriptCall::TargetByName& c) { return std::pair(std::move(c.name), c.exact); }));
}

std::vector<std::pair<calls::NearestMode, bool>> UiScript::take_target_nearest_requests() {
    return take_calls_where(ctd::accept_kind<ScriptCall::TargetNearest>(
        [](ScriptCall::TargetNearest& c) { return std::pair(c.mode, c.flag); }));
}

bool UiScript::take_target_clear() { return ctd::take_any<ScriptCall::ClearTarget>(*this); }

std::vector<std::string> UiScript::take_spell_target_unit() {
    return take_calls_where(
        ctd::accept_kind<ScriptCall::SpellTargetUnit>([](ScriptCall::SpellTargetUnit& c) { return std::move(c.unit); }));
}

bool UiScript::take_stop_targeting() { return ctd::take_any<ScriptCall::SpellStopTargeting>(*this); }

bool UiScript::take_spell_stop() { return ctd::take_any<ScriptCall::SpellStopCasting>(*this); }

std::vector<std::pair<uint32_t, bool>> UiScript::take_spell_casts() {
    return take_calls_where(
        ctd::accept_kind<ScriptCall::CastSpell>([](ScriptCall::CastSpell& c) { return std::pair(c.spell, c.on_self); }));
}

std::vector<std::pair<uint32_t, bool>> UiScript::take_pet_spell_casts() {
    return take_calls_where(ctd::accept_kind<ScriptCall::CastPetSpell>(
        [](ScriptCall::CastPetSpell& c) { return std::pair(c.spell, c.on_self); }));
}

// The values are spell ids, not positions on the form bar.
std::vector<uint32_t> UiScript::take_shapeshift_casts() {
    return take_calls_where(
        ctd::accept_kind<ScriptCall::CastShapeshiftForm>([](ScriptCall::CastShapeshiftForm& c) { return c.form; }));
}

std::vector<calls::ActionUse> UiScript::take_action_uses() {
    return take_calls_where(ctd::accept_kind<ScriptCall::UseAction>([](ScriptCall::UseAction& c) { return c.use; }));
}

std::vector<std::pair<int64_t, uint32_t>> UiScript::take_container_uses() {
    return take_calls_where(ctd::accept_kind<ScriptCall::UseContainerItem>(
        [](ScriptCall::UseContainerItem& c) { return std::pair(c.bag, c.slot); }));
}

std::vector<uint32_t> UiScript::take_inventory_uses() {
    return take_calls_where(
        ctd::accept_kind<ScriptCall::UseInventoryItem>([](ScriptCall::UseInventoryItem& c) { return c.slot; }));
}

std::vector<uint32_t> UiScript::take_pet_actions() {
    return take_calls_where(
        ctd::accept_kind<ScriptCall::CastPetAction>([](ScriptCall::CastPetAction& c) { return c.slot; }));
}

std::vector<uint32_t> UiScript::take_pet_orders() {
    return take_calls_where(ctd::accept_kind<ScriptCall::PetOrder>([](ScriptCall::PetOrder& c) { return c.code; }));
}

}  // namespace quarnel_ui::script
