/*
 * Turns raw type ids, field blocks and GUIDs into the checked forms that the session works with.
 * An incoming block is trimmed to its layout, then merged into an object's store, and the
 * differences go out as `FieldChanged` messages that can be gathered into a set of edges. The
 * guard counts every refusal or oddity but logs each kind once, using bits of a single word.
 * Lookups go from GUID through the index to an entity and then to its component, and a gap at
 * either step gives null.
 */
#include "quarnel_app/session/net/types.hpp"

#include <array>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_protocol/messages/update_object.hpp"

namespace quarnel_app::net {

uint8_t object_type_of_block_len(uint16_t block_len) {
    return quarnel_protocol::messages::update_object::fields::type_of_block_len(block_len);
}

EntityKind entity_kind_of_type(uint8_t type_id) {
    switch (type_id) {
        case 3: return EntityKind::Unit;
        case 4: return EntityKind::Player;
        case 5: return EntityKind::GameObject;
        case 6: return EntityKind::DynamicObject;
        case 7: return EntityKind::Corpse;
        default: return EntityKind::Other;
    }
}

// Goes by the type derived from the block length, so a store whose type is still unknown (255)
// answers false.
bool ObjectStore::is_unit() const {
    const uint8_t t = fields.object_type();
    return t == 3 || t == 4;
}

// The array order has to match the numbering of `SpeedKind`. A kind past the sixth falls back to
// the walk speed instead of reading outside the array.
float& UnitSpeeds::operator[](quarnel_protocol::messages::movement::SpeedKind kind) {
    std::array<float*, 6> slots = {&walk, &run, &run_back, &swim, &swim_back, &turn_rate};
    return *slots[size_t(kind) < slots.size() ? size_t(kind) : 0];
}

float UnitSpeeds::operator[](quarnel_protocol::messages::movement::SpeedKind kind) const {
    // Borrows the mutable overload to share its table and fallback; the value is only read and
    // returned as a copy.
    return const_cast<UnitSpeeds&>(*this)[kind];
}

// With base 100 and count 5, field 104 gives slot 4, while 99 and 105 give nothing. Other object
// types are turned away first, because the same field number means something else in their
// layouts.
std::optional<uint16_t> FieldChanged::unit_array_slot(uint16_t base, uint16_t count) const {
    if (object_type != 3 && object_type != 4) return std::nullopt;
    if (field < base || uint32_t(field) >= uint32_t(base) + count) return std::nullopt;
    return uint16_t(field - base);
}

FieldEdges FieldEdges::collect(engine::MessageReader<FieldChanged>& reader) {
    // Repeated changes of one field collapse into one pair, and a field that changed and changed
    // back still counts. A second call on the same reader finds only messages written since.
    FieldEdges edges;
    while (const FieldChanged* m = reader.next()) edges.pairs.insert({m->guid, m->field});
    return edges;
}

uint16_t merge_store_fields(engine::Mut<ObjectStore>& store, ObjectFields update, engine::Entity entity,
                            uint64_t guid, engine::MessageWriter<FieldChanged>& writer) {
    // Passing the plain fields selects the template overload, so this is no recursion.
    return merge_store_fields(store.edit().fields, std::move(update), entity, guid,
                              [&](FieldChanged m) { writer.write(std::move(m)); });
}

uint16_t admit_fields(ObjectFields& block, uint16_t store_block_len) {
    // With neither length known, or one above the maximum, the largest layout becomes the limit.
    uint16_t layout = block.block_len != 0 ? block.block_len : store_block_len;
    if (layout == 0 || layout > ObjectFields::kMaxLayoutFields) layout = ObjectFields::kMaxLayoutFields;
    block.drop_from(layout);
    return std::exchange(block.refused, uint16_t(0));
}

// ---- the store's guard ------------------------------------------------------------------------

namespace {

// Bits 0 to 8 belong to the refused-field slots, so these kinds start at 9. A new kind needs its
// own bit below 32.
enum GuardLog : unsigned { kCap = 9, kUnknownType, kZeroGuid, kPlayerGuidOnOther, kOtherGuidOnPlayer };

std::string_view type_name(uint8_t type) {
    return type < 8 ? quarnel_protocol::messages::update_object::to_string(
                          quarnel_protocol::messages::update_object::ObjectType(type))
                    : std::string_view("object of unknown type");
}

}  // namespace

// Tests and sets in one step: the first call for bit 9 sets 0x200 and returns true, later ones
// return false.
bool ObjectStoreGuard::once(unsigned bit) {
    const uint32_t b = 1u << bit;
    const bool first = (logged_ & b) == 0;
    logged_ |= b;
    return first;
}

void ObjectStoreGuard::refuse_fields(uint8_t type, uint32_t count, uint64_t guid) {
    if (count == 0) return;
    // Every type from 8 up, including 255, shares the last slot.
    const unsigned slot = type < 8 ? type : 8;
    refused_fields[slot] += count;
    if (once(slot))
        engine::log::warn("net: {} field(s) of {} {:#x} lie past its update-field layout — refused (logged once per "
                          "object type)",
                          count, type_name(type), guid);
}

// With a cap of 32768, the object that would be number 32768 is admitted and the next one is
// refused.
bool ObjectStoreGuard::admit(size_t live, uint64_t guid) {
    if (live < max_live) return true;
    ++refused_creations;
    if (once(kCap))
        engine::log::warn("net: {} live objects reached — creation of {:#x} refused, and every further one past the "
                          "cap (logged once)",
                          max_live, guid);
    return false;
}

void ObjectStoreGuard::unknown_type(uint8_t type_byte, uint64_t guid) {
    ++unknown_types;
    if (once(kUnknownType))
        engine::log::warn("net: object {:#x} was created with unknown type {} — kept as a plain object (logged once)",
                          guid, type_byte);
}

bool ObjectStoreGuard::check_guid(uint64_t guid, uint8_t type) {
    if (guid == 0) {
        ++odd_guids;
        if (once(kZeroGuid)) engine::log::warn("net: an object update names GUID 0 — dropped (logged once)");
        return false;
    }
    // An unknown type gives nothing to compare the GUID with.
    if (type >= 8) return true;
    const bool player_guid = is_player_guid(guid);
    if (player_guid == (type == 4)) return true;
    ++odd_guids;
    // The direction of the mismatch is tested before `once`, so one kind never uses up the other's
    // single log line.
    if (player_guid && once(kPlayerGuidOnOther))
        engine::log::warn("net: {} {:#x} carries a player GUID (logged once)", type_name(type), guid);
    else if (!player_guid && once(kOtherGuidOnPlayer))
        engine::log::warn("net: Player {:#x} carries a GUID that names no player (logged once)", guid);
    return true;
}

std::string_view to_string(PlayerLookupError e) {
    return e == PlayerLookupError::None ? "no entity is marked as the player's own"
                                        : "more than one entity is marked as the player's own";
}

// Null covers both a GUID missing from the index and an indexed entity without a store.
const ObjectStore* Objects::object(uint64_t guid) const {
    auto e = entity(guid);
    if (!e) return nullptr;
    auto item = stores_.get(*e);
    if (!item) return nullptr;
    return &std::get<0>(*item);
}

// Also null when this reader was built without the countdown query, so null alone doesn't prove
// that the item has no timers.
const items::Countdowns* Objects::countdowns(uint64_t guid) const {
    auto e = entity(guid);
    if (!e || !countdowns_) return nullptr;
    auto item = countdowns_->get(*e);
    if (!item) return nullptr;
    return &std::get<0>(*item);
}

std::expected<engine::Entity, PlayerLookupError> Objects::player() const {
    auto one = self_.single();
    if (one) return std::get<0>(*one);
    // Any error other than `NoEntities` is reported as several.
    return std::unexpected(one.error() == engine::QueryError::NoEntities ? PlayerLookupError::None
                                                                         : PlayerLookupError::Several);
}

}  // namespace quarnel_app::net
