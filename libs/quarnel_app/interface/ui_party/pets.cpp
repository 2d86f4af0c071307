/*
 * Works out which pet a member's token shows and passes changes on to the script host. member_pet
 * builds a PetView from the group state and the object stores; feed_token compares it with the
 * FedPet slot, pushes what differs and then overwrites the slot, which carries the comparison
 * state to the next pass. The pet edge and the shown view are tracked apart, so a pet can vanish
 * from its token without counting as dismissed.
 */
#include "quarnel_app/interface/ui_party/pets.hpp"

#include <string>
#include <utility>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/pass.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_app/interface/ui_unit/held/held_units.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_party::pets {

namespace {

constexpr uint8_t kOnline = 0x01;
constexpr uint8_t kRage = 1;
constexpr uint8_t kHappiness = 4;

bool online(const MemberStats& stats) { return stats.status && (*stats.status & kOnline) != 0; }

// The view of a pet out of view, from the statistics of the online member who owns it; its PvP
// team stays unknown (255) rather than 0, which would name the Horde.
UnitState stats_view(const GroupState& group, uint64_t owner, bool owner_in_view, uint64_t pet) {
    // An owner in view counts as known without a look at its status; otherwise its statistics must
    // exist and carry the online bit.
    bool known = owner_in_view;
    if (!known)
        if (const auto it = group.member_stats.find(owner); it != group.member_stats.end()) known = online(it->second);
    UnitState view;
    const MemberStats* stats = group.pet_record(pet);
    if (stats) {
        view.name = stats->pet_name.value_or("");
        view.health = stats->pet_health.value_or(0);
        view.max_health = stats->pet_max_health.value_or(0);
        view.power_type = stats->pet_power_type.value_or(0);
        // shown_power reads view.power_type, so the type has to be stored first.
        view.power = shown_power(view.power_type, stats->pet_power.value_or(0));
        view.max_power = shown_power(view.power_type, stats->pet_max_power.value_or(0));
    }
    // exists follows the owner and connected follows the pet record, so an offline owner with a
    // record gives exists false and connected true.
    view.exists = known;
    view.owner = known ? owner : 0;
    view.connected = stats != nullptr;
    view.guid = pet;
    return view;
}

}  // namespace

const ::quarnel_app::net::ObjectStore* Lookup::store(uint64_t guid) const {
    return ui_unit::held::held_store(guid_index(), stores, guid);
}

::quarnel_app::net::NetCommands* Names::commands() { return net ? &(*net).bypass_change_detection() : nullptr; }

uint32_t shown_power(uint8_t power_type, uint32_t value) {
    // Integer division drops the remainder: a rage of 455 shows as 45.
    if (power_type == kRage) return value / 10;
    if (power_type == kHappiness) return value / 1000;
    return value;
}

bool store_changed(const Lookup& lookup, const ChangedStores& changed, const GroupState& group, uint64_t member,
                   const ObjectFields* member_fields) {
    // The false flag asks for the same pet as member_pet's edge, so an offline party member's pet
    // is still watched.
    const auto pet = group.pet_guid_of(member, member_fields, false);
    const auto* index = lookup.guid_index();
    const auto entity = pet && index ? index->find(*pet) : std::nullopt;
    return entity && changed.contains(*entity);
}

PetView member_pet(const FeedPass& pass, uint64_t owner, const ObjectFields* owner_fields, bool raid) {
    PetView out;
    if (owner == 0) return out;
    const auto edge = pass.group.pet_guid_of(owner, owner_fields, false);
    out.has_pet = edge.has_value();
    out.edge_pet = edge.value_or(0);
    const auto shown = pass.group.pet_guid_of(owner, owner_fields, !raid);
    // has_pet may already be true here: the token loses its view while the edge stays as it was.
    if (!shown) return out;
    out.shown = *shown;
    if (const auto* store = pass.lookup.store(*shown)) {
        auto name = pass.names.cache->resolve_unit(*shown, &store->fields, pass.names.commands());
        out.view = ui_unit::snapshot(store->fields, *shown, std::move(name), 0, pass.classes, pass.creature_types);
    } else {
        out.view = stats_view(pass.group, owner, owner_fields != nullptr, *shown);
    }
    out.view->raid_target = pass.group.raid_target_index(*shown);
    return out;
}

void feed_token(const FeedPass& pass, FedPet& slot, std::string_view pet_token,
                std::optional<std::string_view> owner_token, uint64_t owner, PetView pet) {
    // A slot that now follows another member never announces that member's pet as a change.
    bool edge = false;
    // With a pet before and now, the GUIDs decide (5 then 7 is an edge); otherwise one on either
    // side is enough, and none to none is no edge.
    if (owner != 0 && owner == slot.owner)
        edge = slot.had_pet && pet.has_pet ? slot.pet != pet.edge_pet : slot.had_pet || pet.has_pet;

    // Two empty views compare equal; a view that disappears is pushed once as empty and fires no
    // transitions.
    const bool pushed = slot.view != pet.view;
    if (pushed) pass.push("a group pet-token snapshot").set_unit(pet_token, pet.view);
    if (owner_token && edge)
        pass.push("a group pet edge")
            .fire_event("UNIT_PET", {quarnel_ui::script::types::ScriptValue(*owner_token)});
    if (pushed && pet.view)
        ui_unit::fire_transitions(pass.push("a group pet-token snapshot"), pet_token,
                                  slot.view ? &*slot.view : nullptr, *pet.view, pass.edges);

    // The slot is overwritten last because the edge test and fire_transitions need its old values.
    slot.had_pet = pet.has_pet;
    slot.pet = pet.edge_pet;
    slot.view = std::move(pet.view);
    slot.owner = owner;
}

}  // namespace quarnel_app::ui_party::pets
