/*
 * Resolves a unit token in stages: the base names a starting unit, and each further step reads the
 * target out of the current unit's replicated fields. Party and raid places first become a GUID
 * from the group state, and `held` then looks that GUID up in the index, so a member without an
 * entity there resolves to nothing. The free function stops at the GUID and therefore also names
 * party members the index does not hold.
 */
#include "quarnel_app/game/ui_unit/tokens.hpp"

#include <charconv>
#include <variant>

#include "quarnel_ui/script/unit/resolve.hpp"

namespace quarnel_app::ui_unit {

namespace {

using quarnel_ui::script::unit::UnitBase;
using quarnel_ui::script::unit::UnitRef;

constexpr uint8_t kRaidType = 1;
constexpr uint8_t kUnitType = 3, kPlayerType = 4;

// The member at `place` (0-based) among the first four roster members of the player's own
// sub-group.
std::optional<uint64_t> own_subgroup_member(const ui_party::GroupState& group, uint64_t place) {
    const auto slots = group.party_slots();
    // With two slots filled, place 1 is the second member and place 2 gives nothing.
    if (place >= slots.size()) return std::nullopt;
    return slots[size_t(place)]->guid;
}

// An unsigned decimal number: an optional plus sign, then one or more digits and nothing else.
std::optional<uint64_t> decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // Emptiness is tested first because front() needs at least one character; a second plus sign
    // fails the digit test.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first non-digit without an error, so the end check is what refuses
    // "2x"; the error code catches numbers too large for 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<uint64_t> player_token_guid(std::string_view token, const target::Selection& selection,
                                          const ui_party::GroupState* group) {
    if (token == "target") {
        // A player's GUID has nothing in its upper 16 bits and is not 0.
        if (selection.target && *selection.target != 0 && (*selection.target >> 48) == 0) return selection.target;
        return std::nullopt;
    }
    constexpr std::string_view kParty = "party";
    if (!token.starts_with(kParty)) return std::nullopt;
    const auto n = decimal(token.substr(kParty.size()));
    // Refusing 0 here keeps the subtraction below from wrapping; "party1" becomes place 0.
    if (!n || *n < 1 || *n > 4 || !group) return std::nullopt;
    return own_subgroup_member(*group, *n - 1);
}

// The pointer borrows from the entity's component and is null when the entity has no object store.
const net::ObjectFields* UnitTokens::fields_of(engine::Entity entity) const {
    const auto store = stores.get(entity);
    return store ? &std::get<0>(*store).fields : nullptr;
}

std::optional<TokenUnit> UnitTokens::me() const {
    for (auto [entity, guid] : self) return TokenUnit{entity, guid.value};
    return std::nullopt;
}

std::optional<TokenUnit> UnitTokens::held(uint64_t guid) const {
    if (!index) return std::nullopt;
    const auto entity = (*index)->find(guid);
    if (!entity) return std::nullopt;
    return TokenUnit{*entity, guid};
}

std::optional<TokenUnit> UnitTokens::pet_of(uint64_t owner, bool raid) const {
    if (!group) return std::nullopt;
    const net::ObjectFields* fields = nullptr;
    if (const auto found = held(owner)) fields = fields_of(found->first);
    // The last argument is the reverse of `raid`: a party pet passes true and so needs its owner
    // online. `fields` stays null when the owner is not in the index.
    const auto pet = (*group)->pet_guid_of(owner, fields, !raid);
    if (!pet || *pet == 0) return std::nullopt;
    return held(*pet);
}

std::optional<uint64_t> UnitTokens::party_member(uint32_t index) const {
    if (!group) return std::nullopt;
    return own_subgroup_member(**group, index);
}

std::optional<uint64_t> UnitTokens::raid_member(uint32_t index) const {
    if (!group || (*group)->group_type != kRaidType) return std::nullopt;
    uint64_t place = index;
    // The player takes place 0 and pushes the roster back by one: index 3 reads roster[2]. Without
    // a player entity the index goes to the roster unshifted.
    if (const auto player = me()) {
        if (place == 0) return player->second;
        --place;
    }
    const auto& roster = (*group)->roster;
    if (place >= roster.size()) return std::nullopt;
    return roster[size_t(place)].guid;
}

std::optional<TokenUnit> UnitTokens::resolve(std::string_view token, const target::Selection& selection) const {
    const auto parsed = quarnel_ui::script::unit::parse_unit_token(token);
    const UnitRef* ref = std::get_if<UnitRef>(&parsed);
    if (!ref) return std::nullopt;

    std::optional<TokenUnit> unit;
    switch (ref->base) {
        case UnitBase::Player: unit = me(); break;
        case UnitBase::Pet:
            if (pets && (*pets)->pet_guid != 0) unit = held((*pets)->pet_guid);
            break;
        case UnitBase::Target:
            // The selection carries both entity and GUID, so no index lookup is made; both have to
            // be set.
            if (selection.target && selection.entity) unit = TokenUnit{*selection.entity, *selection.target};
            break;
        case UnitBase::Mouseover:
            // Without the game-object resource nothing stands in front of the unit.
            if (hovered) unit = (*hovered)->mouseover(hovered_object ? **hovered_object : target::HoveredObject{});
            break;
        case UnitBase::Npc: return std::nullopt;
        case UnitBase::Party:
            if (const auto guid = party_member(ref->index)) unit = held(*guid);
            break;
        case UnitBase::PartyPet:
            if (const auto guid = party_member(ref->index)) unit = pet_of(*guid, false);
            break;
        case UnitBase::Raid:
            if (const auto guid = raid_member(ref->index)) unit = held(*guid);
            break;
        case UnitBase::RaidPet:
            if (const auto guid = raid_member(ref->index)) unit = pet_of(*guid, true);
            break;
    }

    // Each "target" suffix steps to the current unit's own target, which must be in view.
    for (uint32_t step = 0; unit && step < ref->chain; ++step) {
        const net::ObjectFields* fields = fields_of(unit->first);
        if (!fields) return std::nullopt;
        const uint8_t type = fields->object_type();
        // Only units and players are asked for a target; an object of another type ends the chain
        // with nothing.
        if (type != kUnitType && type != kPlayerType) return std::nullopt;
        const auto next = fields->unit_target();
        if (!next || *next == 0) return std::nullopt;
        // A target missing from the index empties `unit`, which stops the loop, so the result is
        // nothing rather than the last unit reached.
        unit = held(*next);
    }
    return unit;
}

}  // namespace quarnel_app::ui_unit
