/*
 * Supplies lookups and conversions for code that works on replicated objects: block lengths to
 * type ids, ids to entity kinds, speed kinds to members, and GUIDs to components. Type ids 3 and
 * 4, unit and player, both count as units. A lookup that finds nothing says so in its result,
 * through 255, an empty optional, a null pointer or an error value.
 */
#include "quarnel_app/net/types.hpp"

#include <array>

namespace quarnel_app::net {

uint8_t object_type_of_block_len(uint16_t block_len) {
    // Total field counts of object, item, container, unit, player, game object, dynamic object, corpse.
    static constexpr std::array<uint16_t, 8> kCounts = {6, 48, 122, 188, 1282, 26, 16, 38};
    // The type id is the index of the exactly equal count: 188 sits at index 3, a unit, while 189
    // matches none and gives 255. Reordering the table would change the ids that
    // entity_kind_of_type tests.
    for (size_t t = 0; t < kCounts.size(); ++t)
        if (kCounts[t] == block_len) return uint8_t(t);
    return 255;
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

bool ObjectStore::is_unit() const {
    const uint8_t t = fields.object_type();
    return t == 3 || t == 4;
}

float& UnitSpeeds::operator[](quarnel_protocol::messages::movement::SpeedKind kind) {
    std::array<float*, 6> slots = {&walk, &run, &run_back, &swim, &swim_back, &turn_rate};
    // The enumerator's number picks the slot, so the array order must follow SpeedKind. A number
    // of 6 or more falls back to slot 0, walk.
    return *slots[size_t(kind) < slots.size() ? size_t(kind) : 0];
}

float UnitSpeeds::operator[](quarnel_protocol::messages::movement::SpeedKind kind) const {
    // Reuses the slot table of the non-const overload; it only reads and returns a copy, so the
    // const object stays unchanged.
    return const_cast<UnitSpeeds&>(*this)[kind];
}

std::optional<uint16_t> FieldChanged::unit_array_slot(uint16_t base, uint16_t count) const {
    if (object_type != 3 && object_type != 4) return std::nullopt;
    // The range is half open: with base 10 and count 4, field 13 gives slot 3 and field 14 gives
    // nothing. The sum is taken in 32 bits, so it cannot wrap at 65535.
    if (field < base || uint32_t(field) >= uint32_t(base) + count) return std::nullopt;
    return uint16_t(field - base);
}

// Runs the reader to its end and keeps just which field of which GUID changed, not the values.
FieldEdges FieldEdges::collect(engine::MessageReader<FieldChanged>& reader) {
    FieldEdges edges;
    while (const FieldChanged* m = reader.next()) edges.pairs.insert({m->guid, m->field});
    return edges;
}

void merge_store_fields(engine::Mut<ObjectStore>& store, ObjectFields update, engine::Entity entity, uint64_t guid,
                        engine::MessageWriter<FieldChanged>& writer) {
    // edit() is called even if the update turns out to change nothing.
    merge_store_fields(store.edit().fields, std::move(update), entity, guid,
                       [&](FieldChanged m) { writer.write(std::move(m)); });
}

std::string_view to_string(PlayerLookupError e) {
    return e == PlayerLookupError::None ? "no entity is marked as the player's own"
                                        : "more than one entity is marked as the player's own";
}

const ObjectStore* Objects::object(uint64_t guid) const {
    auto e = entity(guid);
    if (!e) return nullptr;
    auto item = stores_.get(*e);
    if (!item) return nullptr;
    return &std::get<0>(*item);
}

const objects::ItemCountdowns* Objects::countdowns(uint64_t guid) const {
    auto e = entity(guid);
    if (!e || !countdowns_) return nullptr;
    auto item = countdowns_->get(*e);
    if (!item) return nullptr;
    return &std::get<0>(*item);
}

std::expected<engine::Entity, PlayerLookupError> Objects::player() const {
    auto one = self_.single();
    if (one) return std::get<0>(*one);
    // Any error other than NoEntities is reported as Several.
    return std::unexpected(one.error() == engine::QueryError::NoEntities ? PlayerLookupError::None
                                                                         : PlayerLookupError::Several);
}

}  // namespace quarnel_app::net
