/*
 * Mirrors the player's action buttons into the script host by comparing fresh values with what was
 * last sent. A run first drains the queued errors, then settles the bonus bar offset, then
 * rebuilds the slot views if something they are built from has moved, and last refreshes counts
 * and changing icons. The helpers share one FeedMemory for the host: each updates it along with
 * what it sends, so an unchanged value causes no further call or event. SlotSources carries the
 * run's borrowed inputs, many of which may be null.
 */
#include "quarnel_app/interface/ui_action/feed.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_action {

namespace qnet = ::quarnel_app::net;

namespace feed_detail {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::macros::MacroState;
using SlotMap = std::map<uint32_t, ActionSlot>;

const engine::log::Target kLog{"quarnel_app::ui_action::feed"};

// What one run reads to build slot views.
struct SlotSources {
    // May be null, yet `spell_icon` dereferences it unchecked. Its callers are covered because
    // they need a row from this same table before they can call it.
    const Spells* spells = nullptr;
    const ObjectFields* player = nullptr;
    const qnet::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    qnet::NetCommands* commands = nullptr;

    // The held-item tables, none while the objects or the template cache are missing.
    [[nodiscard]] std::optional<HeldIconTables> held() const {
        // Only these two are required, since the tables hold them by reference; `displays` and
        // `commands` are passed on even when null.
        if (!objects || !items) return std::nullopt;
        return HeldIconTables{*objects, *items, displays, commands};
    }
    [[nodiscard]] uint32_t carried(uint32_t entry) const {
        if (!player || !objects) return 0;
        return ui_items::count_of(*player, *objects, entry, ui_items::Scope::carried());
    }
    [[nodiscard]] std::optional<std::string> spell_icon(uint32_t id, const quarnel_formats::spells::SpellDisplay& row) const {
        // Kept in a local so that the pointer handed to `spell_action_icon` stays valid for the
        // whole call.
        const auto tables = held();
        return spell_action_icon(id, row, *spells, player, tables ? &*tables : nullptr);
    }
};

void fire_slot_changed(UiScript& host, uint32_t slot) { host.fire_event("ACTIONBAR_SLOT_CHANGED", {slot}); }

// The bonus bar offset of the player's form follows into the interface when it moved.
void feed_bonus_bar(UiScript& host, FeedMemory& memory, const Spells* spells, const ObjectFields* player) {
    const uint8_t form = player ? player->unit_shapeshift_form() : 0;
    // Form 0 counts as no form and is never looked up, so it gives offset 0, as do a missing
    // player, spell table or row.
    const auto* row = spells && form != 0 ? spells->forms.get(form) : nullptr;
    const uint8_t offset = row ? uint8_t(row->bonus_bar) : 0;
    // A new memory starts at offset 0, so a player without a bonus bar causes no call and no event
    // on the first run.
    if (offset == memory.bonus_offset) return;
    engine::log::debug(kLog, "ui_action: bonus bar offset {} (form {})", offset, form);
    memory.bonus_offset = offset;
    // Set before the event fires, so a script handler that reads the offset sees the new one.
    host.set_bonus_bar_offset(offset);
    host.fire_event("UPDATE_BONUS_ACTIONBAR", {});
}

// Starts from the question mark icon and improves on it step by step: the template gives the
// consumable flag and the display row the icon. Whichever is missing, the slot still has an icon
// and its count.
ActionSlot item_view(const ActionButton& button, const SlotSources& from) {
    ActionSlot view{std::string(kUnknownItemIcon), button.action, from.carried(button.action), false, button.type};
    // Without a template the placeholder view is sent. When the cache's revision moves later,
    // `feed_actions` rebuilds and this lookup is tried again.
    const items::ItemInfo* info = from.items ? from.items->template_of(button.action, 0, from.commands) : nullptr;
    if (!info) return view;
    view.consumable = info->is_consumable();
    if (const auto* display = from.displays ? from.displays->get(info->display_info_id) : nullptr; display && display->icon)
        view.texture = display->icon;
    return view;
}

// Every button yields a view, even one of an unhandled type or with an unknown spell or macro.
// Such a view has no texture, but the slot still counts as occupied.
ActionSlot slot_view(const ActionButton& button, const SlotSources& from, const MacroState& macros) {
    ActionSlot view{std::nullopt, button.action, 0, false, button.type};
    switch (button.type) {
        case kActionSpell:
            if (const auto* row = from.spells ? from.spells->get(button.action) : nullptr)
                view.texture = from.spell_icon(button.action, *row);
            return view;
        case kActionMacro:
            if (const auto* macro = macros.find(button.action)) view.texture = macro->icon;
            return view;
        case kActionItem:
            return item_view(button, from);
        default:
            return view;
    }
}

// Rebuilds every slot view and sends those that changed: first every set_action, then the events.
void rebuild(UiScript& host, PlayerActions& actions, FeedMemory& memory, const SlotSources& from, uint64_t answers,
             uint64_t macro_generation) {
    // Must be worked out before the remembered generation is overwritten below, or the two would
    // always be equal.
    const bool macros_changed = macro_generation != memory.macro_generation;
    actions.changed = false;
    memory.primed = true;
    // The revision was read before any view is built. Should it move during the build, the next
    // run still sees a difference and rebuilds.
    memory.item_answers = answers;
    memory.macro_generation = macro_generation;
    auto [account, character] = host.macros();
    const MacroState macros{std::move(account), std::move(character)};

    SlotMap next;
    // Button indexes start at 0 and interface slots at 1, so button 0 becomes slot 1.
    for (const auto& [index, button] : actions.buttons) next.emplace(uint32_t(index) + 1, slot_view(button, from, macros));

    // Collects new, altered and vanished slots. With slots 1, 2 and 5 remembered and 1, 2 and 3
    // built, 2 having a new icon, the first loop adds 2 and 3 and the second adds 5. The loops
    // cannot add the same slot, as one walks the new map and the other takes only slots absent
    // from it.
    std::vector<uint32_t> changed;
    for (const auto& [slot, view] : next) {
        const auto old = memory.slots.find(slot);
        // After a macro change every macro slot is sent again even if its view is equal, because
        // an edit can leave the icon and id as they were.
        if (old == memory.slots.end() || old->second != view || (macros_changed && view.kind == kActionMacro))
            changed.push_back(slot);
    }
    for (const auto& [slot, view] : memory.slots)
        if (!next.contains(slot)) changed.push_back(slot);
    std::sort(changed.begin(), changed.end());

    // All slots are set before the first event, so a handler that looks at other slots finds the
    // whole bar up to date. An empty optional clears a slot that no longer has a button.
    for (const uint32_t slot : changed) {
        const auto it = next.find(slot);
        host.set_action(slot, it != next.end() ? std::optional<ActionSlot>(it->second) : std::nullopt);
    }
    memory.slots = std::move(next);
    engine::log::debug(kLog, "ui_action: fed {} changed slot(s) ({} occupied)", changed.size(), memory.slots.size());
    for (const uint32_t slot : changed) fire_slot_changed(host, slot);
}

// The spells whose icon follows the player's equipment or auras.
bool icon_can_change(const quarnel_formats::spells::SpellDisplay& spell) {
    // Other spells keep a fixed icon, so the live pass can skip them without working it out again.
    return is_melee_attack(spell) || is_ranged_auto_repeat(spell) || spell.active_icon_id != 0;
}

// Item counts and the changing spell icons, against the views last sent.
void live_pass(UiScript& host, FeedMemory& memory, const SlotSources& from) {
    // Views are changed in place, so the memory always matches what is sent. If an item count
    // falls from 5 to 4, the 4 is stored, the slot set and one event fired; the next run finds 4
    // equal to 4 and moves on.
    for (auto& [slot, view] : memory.slots) {
        if (view.kind == kActionItem) {
            const uint32_t n = from.carried(view.id);
            if (n == view.count) continue;
            view.count = n;
        } else if (view.kind == kActionSpell) {
            const auto* row = from.spells ? from.spells->get(view.id) : nullptr;
            // A spell without a row keeps the texture it had.
            if (!row || !icon_can_change(*row)) continue;
            auto icon = from.spell_icon(view.id, *row);
            if (icon == view.texture) continue;
            engine::log::debug(kLog, "ui_action: live icon swap slot {} ({}) -> {}", slot, view.id,
                               icon ? *icon : std::string("none"));
            // Moved only after the log line has read it.
            view.texture = std::move(icon);
        } else {
            continue;
        }
        host.set_action(slot, view);
        fire_slot_changed(host, slot);
    }
}

}  // namespace feed_detail

// The pointers lead into the borrowed resources, so the result must not outlive this run's
// parameters. An absent catalogue stays null.
FailNames FailNameTables::names() const {
    FailNames n;
    if (focus) n.focus = &(*focus)->catalog;
    if (areas) n.areas = &(*areas)->catalog;
    if (mechanics) n.mechanics = &(*mechanics)->catalog;
    return n;
}

std::optional<std::string> spell_action_icon(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay& spell,
                                             const Spells& spells, const ObjectFields* player,
                                             const HeldIconTables* tables) {
    if (!player) return spell.icon;
    // An empty answer from `auto_attack_icon` falls through to the toggle check and then to the
    // spell's own icon.
    if (tables)
        if (auto weapon = auto_attack_icon(spell, player, &spells.forms, *tables)) return weapon;
    // A nonzero id alone is not enough: if the active icon has no path, the normal icon is kept
    // even while the toggle is on.
    if (spell.active_icon_id != 0 && spell.active_icon && active_action_toggle(spell_id, spell, *player))
        return spell.active_icon;
    return spell.icon;
}

void feed_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                  engine::ResMut<PlayerActions> actions, ErrorQueues queues, engine::Option<engine::Res<Spells>> spells,
                  FailObjects objects, engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::Res<entities::ItemDisplays>> displays,
                  engine::Option<engine::Res<items::ItemSubClasses>> subclasses, FailNameTables names,
                  engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                  engine::Local<ui_script::VmMemo<FeedMemory>> memory, MessageSink sink) {
    if (!vm) return;
    quarnel_ui::script::UiScript& host = (*vm).edit();
    FeedMemory& remembered = memory->get(host);
    // Declared at function level because both `from` and `sources` point into it until the last
    // pass ends.
    std::optional<qnet::Objects> held;
    if (objects.index) held.emplace(**objects.index, objects.stores, objects.self);
    const auto me = objects.me.begin();
    // With no own player object this is null: the form offset falls back to 0 and carried counts
    // read as 0.
    const ObjectFields* player = me != objects.me.end() ? &std::get<0>(*me).fields : nullptr;

    FailSources from;
    from.globals = globals_of(host);
    from.spells = spells ? &(*spells).get() : nullptr;
    from.subclasses = subclasses ? &(*subclasses)->catalog : nullptr;
    from.player = player;
    from.objects = held ? &*held : nullptr;
    from.items = items ? &(*items).get() : nullptr;
    // Only a cast failure naming an item without a template asks the server.
    if (commands && !queues.casts.get().failures.empty()) from.commands = &(*commands).edit();
    from.names = names.names();
    drain_errors(host, queues, from, sink);

    // Change detection is bypassed because this pointer is taken on every run, whether or not a
    // template request follows.
    feed_detail::SlotSources sources{from.spells, player, from.objects, from.items,
                                     displays ? &(*displays)->catalog : nullptr,
                                     commands ? &(*commands).bypass_change_detection() : nullptr};
    feed_detail::feed_bonus_bar(host, remembered, sources.spells, player);
    // Stands at 0 while there is no item cache, so a cache that appears with another revision
    // triggers a rebuild by itself.
    const uint64_t answers = sources.items ? sources.items->cache.revision() : 0;
    const uint64_t macro_generation = host.macros_generation();
    if (!remembered.primed || actions.get().changed || macro_generation != remembered.macro_generation ||
        answers != remembered.item_answers)
        feed_detail::rebuild(host, actions.edit(), remembered, sources, answers, macro_generation);
    // Skipped without a player, as every remembered item count would otherwise be overwritten with
    // 0. It runs after the rebuild so that it compares against the current views.
    if (player) feed_detail::live_pass(host, remembered, sources);
}

}  // namespace quarnel_app::ui_action
