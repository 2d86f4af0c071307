/*
 * Keeps the interface's "pet" unit in step with the pet named by the bar. Each pass gathers its
 * change signals, stops at the gate if there are none, and otherwise compares the pet's current
 * state with the memory of what this interpreter was last told. Only differences are pushed or
 * fired, and the memory is updated with them. The order matters: a rename drops the cached name
 * before the view is built, and the view is in place before "UNIT_PET" and the combat events fire.
 */
#include "quarnel_app/interface/ui_pet/unit_feed.hpp"

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_pet::unit {

namespace unit_feed_detail {

using quarnel_ui::script::types::ScriptValue;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet"};
constexpr std::string_view kFeed = "feed_pet_unit";

std::string stamp_text(std::optional<uint32_t> stamp) {
    return stamp ? fmt::format("{}", *stamp) : std::string("none");
}

}  // namespace unit_feed_detail

uint32_t pet_name_key(uint64_t guid, const ObjectFields& pet) {
    // A key that belongs to another cache is no pet number, so the GUID's own number is used
    // instead, or 0 if it has none.
    if (const auto key = names::name_key(guid, &pet); key && key->cache == names::NameKey::Cache::Pets)
        return uint32_t(key->key);
    return ::quarnel_app::net::guid_creature_entry(guid).value_or(0);
}

bool name_stamp_moved(const std::optional<std::optional<uint32_t>>& old, uint64_t old_pet, uint64_t pet,
                      std::optional<uint32_t> now) {
    if (!old || old_pet != pet) return false;
    // For the same pet, 5 to 5 and none to none are no move; 5 to 6, 5 to none and none to 7 are.
    return old->has_value() ? now != *old : now.has_value();
}

void feed_pet_unit(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                   PetUnit unit, engine::MessageReader<::quarnel_app::net::FieldChanged> fields,
                   ui_unit::held::ChangedUnitStores changed,
                   engine::RemovedComponents<::quarnel_app::net::ObjectStore> removed,
                   engine::ResMut<names::NameCache> names,
                   engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_unit::SnapshotTables tables, engine::Local<ui_script::VmMemo<PetUnitMemory>> memo) {
    using namespace unit_feed_detail;
    if (!vm) return;
    auto [m, reset] = memo->get_reset((*vm).get());
    // Collected ahead of the gate, so the reader is also drawn on in frames the gate then skips.
    const ::quarnel_app::net::FieldEdges edges = ::quarnel_app::net::FieldEdges::collect(fields);

    // The inputs are worked out as separate values, not in one short-circuited condition, so the
    // name watch takes note of the counter even when another input already opens the gate.
    const bool names_moved = m.names_seen.changed(names.get().generation, false);
    const bool stores_moved = !changed.is_empty();
    // Tested before the read below, which uses the removals up so that they do not open the gate
    // again next frame.
    const bool gone = !removed.is_empty();
    (void)removed.read();
    ui_script::gate::trace(kFeed, {{"vm_reset", reset},
                                   {"names", names_moved},
                                   {"bar", bar.is_changed()},
                                   {"stores", stores_moved},
                                   {"removed", gone}});
    const ui_script::gate::Gate gate(reset || names_moved || bar.is_changed() || stores_moved || gone);
    if (gate.closed()) return;

    const uint64_t guid = bar->pet_guid;
    // Can be null with a GUID set, when the pet's fields are not there; the "UNIT_PET" edge
    // further down goes by the GUID and fires regardless.
    const ObjectFields* pet = guid != 0 ? unit.store(guid) : nullptr;
    const std::optional<uint64_t> self = unit.self_guid();
    const bool players_pet = pet && pet->unit_owner(true) == self;

    // A new name stamp on the pet: its name is asked again, and the player's own pet announces it.
    if (pet) {
        const std::optional<uint32_t> stamp = pet->unit_pet_name_timestamp();
        // Compared before the two memory fields are overwritten, as both old values are needed.
        const bool renamed = name_stamp_moved(m.stamp, m.stamp_pet, guid, stamp);
        m.stamp_pet = guid;
        m.stamp = stamp;
        if (renamed) {
            if (::quarnel_app::net::guid_kind(guid) == ::quarnel_app::net::GuidKind::Pet) {
                engine::log::debug(kLog, "ui_pet: pet {:#x} was renamed (stamp → {}) — re-asking its name", guid,
                                   stamp_text(stamp));
                // Has to precede resolve_unit below, which would otherwise still find the old name
                // in this pass.
                names.edit().forget_pet(pet_name_key(guid, *pet));
            }
            if (players_pet) (*vm).edit().fire_event("LOCALPLAYER_PET_RENAMED", {});
        }
    } else {
        // Forgotten with the fields, so that when they return the first stamp counts as a first
        // reading and not as a rename.
        m.stamp.reset();
    }

    // The view of the "pet" token, with its unit events when it changed.
    std::optional<ui_unit::UnitState> view;
    if (pet) {
        // The command queue is handed on without marking the resource as changed; null when there
        // is none.
        auto* net = commands ? &(*commands).bypass_change_detection() : nullptr;
        std::optional<std::string> name = names.get().resolve_unit(guid, pet, net);
        view = ui_unit::snapshot(*pet, guid, std::move(name), 0, tables.classes(), tables.creature_types(names.get()));
    }
    // Equal when both views are absent, or both present with the same content. One absent and one
    // present always differ.
    const bool same = view.has_value() == m.view.has_value() && (!view || *view == *m.view);
    if (!same) {
        ui_script::gate::audit(gate, kFeed, "the pet snapshot");
        quarnel_ui::script::UiScript& host = (*vm).edit();
        // Set before the unit events, so their handlers read the new view; an absent view clears
        // the token.
        host.set_unit("pet", view);
        if (!view) {
            m.view.reset();
        } else {
            if (!m.view)
                engine::log::debug(kLog, "ui_pet: \"pet\" resolved — {} ({}/{} hp)",
                                   view->name.value_or("<name pending>"), view->health, view->max_health);
            // m.view must still hold the previous view here, being what the changes are measured
            // against; it is replaced only afterwards.
            ui_unit::fire_transitions(host, "pet", m.view ? &*m.view : nullptr, *view, edges);
            m.view = view;
        }
    }

    // Unset memory counts as a change, so a new interpreter gets one "UNIT_PET" even with GUID 0.
    if (!m.edge_pet || *m.edge_pet != guid) {
        ui_script::gate::audit(gate, kFeed, "the UNIT_PET edge");
        m.edge_pet = guid;
        engine::log::debug(kLog, "ui_pet: UNIT_PET — pet is now {:#x}", guid);
        (*vm).edit().fire_event("UNIT_PET", {ScriptValue("player")});
    }

    // The combat edge of the player's own pet; any other pet, or none, leaves the flag unset.
    if (!pet || !players_pet) {
        // Unset rather than false, so the next pet's first reading is announced whatever it is.
        m.in_combat.reset();
        return;
    }
    const bool in_combat = (pet->unit_flags() & kInCombatFlag) != 0;
    // An unset memory equals neither value: none to false fires "PET_ATTACK_STOP", false to false
    // nothing, false to true "PET_ATTACK_START".
    if (m.in_combat == in_combat) return;
    ui_script::gate::audit(gate, kFeed, "the pet combat-flag edge");
    m.in_combat = in_combat;
    engine::log::debug(kLog, "ui_pet: pet in-combat flag → {}", in_combat);
    (*vm).edit().fire_event(in_combat ? "PET_ATTACK_START" : "PET_ATTACK_STOP", {});
}

}  // namespace quarnel_app::ui_pet::unit
