// The game side's view of the cursor: copies of the payload, the cursor requests it drains, and the
// world-pick and targeting state it stores.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/money.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

// Hands out a copy, so what the caller holds stays as it was when the cursor changes later.
std::optional<cursor::CursorPayload> UiScript::cursor_payload() { return model_mut()->cursor->payload; }

std::optional<cursor::CursorItem> UiScript::cursor_item() {
    const model::ModelMut model = model_mut();
    // The item is copied while the named handle is still alive, and the caller can keep that copy
    // after the cursor is cleared.
    const cursor::CursorItem* item = cursor::held_item(*model);
    return item ? std::optional<cursor::CursorItem>(*item) : std::nullopt;
}

void UiScript::clear_cursor_payload() { cursor::clear_cursor(*model_mut()); }

std::optional<cursor::CursorItem> UiScript::take_cursor_item_for_sale() {
    return cursor::take_cursor_item_for_sale(*model_mut());
}

std::optional<uint32_t> UiScript::fold_cursor_money_into_trade() {
    return cursor::money::fold_cursor_money_into_trade(*model_mut());
}

void UiScript::set_world_pick(std::optional<bool> pick) { model_mut()->cursor->world_pick = pick; }

void UiScript::set_item_pick_armed(bool armed) { model_mut()->cursor->item_pick_armed = armed; }

// Swaps in an empty vector, so each request is handed over once and a second call with nothing new
// returns an empty list. The other takes that use std::exchange work the same way.
std::vector<std::pair<int64_t, uint32_t>> UiScript::take_item_picks() {
    return std::exchange(model_mut()->cursor->item_picks, {});
}

std::vector<bool> UiScript::take_enchant_confirms() { return std::exchange(model_mut()->cursor->enchant_confirms, {}); }

void UiScript::set_spell_targetable_units(std::span<const uint64_t> guids) {
    // Replaces the whole set rather than adding to it: an empty span empties it, and repeated
    // guids collapse into one entry.
    model_mut()->cursor->spell_targetable_units = std::set<uint64_t>(guids.begin(), guids.end());
}

std::vector<cursor::ItemDestroy> UiScript::take_container_destroys() {
    return std::exchange(model_mut()->cursor->item_destroys, {});
}

}  // namespace quarnel_ui::script
