/*
 * Parks an equip or a use in a world resource and then fires the event that asks the player about
 * it. Several equips can wait at once, told apart by their place, while a use has a single hold.
 */
#include "quarnel_app/ui_items/bind_gate.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/ui_items/world_edit.hpp"
#include "quarnel_app/ui_script_host.hpp"

namespace quarnel_app::ui_items {

namespace {
constexpr engine::log::Target kLog{"quarnel_app::ui_items::bind_gate"};
}  // namespace

uint32_t BindGate::defer_equip(UiScript& host, const HeldEquip& equip) {
    // Entries are never erased here, so a place already announced keeps its index. With places 0
    // and 2 taken the new equip gets 1; with 0 and 1 taken and no gap, 2 is appended.
    auto& places = edit_or_init<PendingEquips>(*world).places;
    size_t place = 0;
    while (place < places.size() && places[place]) ++place;
    if (place == places.size()) places.emplace_back();
    places[place] = equip;
    const bool automatic = std::holds_alternative<HeldAutoEquip>(equip);
    const char* event = automatic ? "AUTOEQUIP_BIND_CONFIRM" : "EQUIP_BIND_CONFIRM";
    engine::log::debug(kLog, "ui_items: equip held for its binding confirmation (place {}, {})", place, event);
    // Fired after the equip is stored, so a listener that looks the place up finds it filled.
    host.fire_event_with(event, {UiEventArg{int64_t(place)}});
    return uint32_t(place);
}

void BindGate::defer_use(UiScript& host, const ItemUseRequest& request) {
    edit_or_init<PendingBindOnUse>(*world).request = request;
    engine::log::debug(kLog, "ui_items: use of {:#x} held for its binding confirmation", request.item);
    host.fire_event("USE_BIND_CONFIRM");
}

}  // namespace quarnel_app::ui_items
