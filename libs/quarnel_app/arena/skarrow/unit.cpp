// Arena units, objects and ground-effect objects as replicated objects, their aura marks and the
// messages that ask the online client's code for animations, visuals and floating numbers.
#include "quarnel_app/arena/skarrow/unit.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"

namespace quarnel_app::skarrow::units {

namespace detail {

constexpr std::uint16_t kGuidLow = 0, kGuidHigh = 1, kType = 2, kEntry = 3, kScale = 4;
constexpr std::uint16_t kHealth = 22, kMaxHealth = 28, kLevel = 34, kFaction = 35, kBytes0 = 36, kBytes2 = 164;
constexpr std::uint16_t kItemDisplay = 37, kItemInfo = 40, kItemSheath = 41;
constexpr std::uint16_t kAuras = 47, kAuraFlags = 95;
// Field numbers above the shared ones depend on the object's type: 8 is the display of a game
// object but the bytes word of a ground effect. Never mix these sets in one object.
constexpr std::uint16_t kObjectDisplay = 8, kObjectState = 14, kObjectKind = 21;
constexpr std::uint16_t kAreaBytes = 8, kAreaSpell = 9, kAreaRadius = 10, kAreaX = 11, kAreaY = 12, kAreaZ = 13,
                        kAreaFacing = 14;
constexpr std::uint8_t kUnitType = 3;
// The hands the unit fields have room for: main hand, off hand, ranged.
constexpr std::uint16_t kHands = 3;

// Every field is a 32-bit word, so a float is stored as its bit pattern: 1.0 becomes 0x3F800000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The first entry lands in the lowest byte: {1, 2, 3, 4} gives 0x04030201.
std::uint32_t info_word(const data::ItemInfo& info) {
    return std::uint32_t(info[0]) | std::uint32_t(info[1]) << 8 | std::uint32_t(info[2]) << 16 |
           std::uint32_t(info[3]) << 24;
}

void guid_pairs(FieldPairs& pairs, std::uint64_t guid) {
    pairs.emplace_back(kGuidLow, std::uint32_t(guid));
    pairs.emplace_back(kGuidHigh, std::uint32_t(guid >> 32));
}

// The display takes one word per hand, while info and sheath share a pair of words per hand. Slot
// 2 therefore writes fields 39, 44 and 45. The slot must be below kHands, which this function does
// not test itself.
void hand_pairs(FieldPairs& pairs, std::uint16_t slot, std::uint32_t display, const data::ItemInfo& info,
                std::uint8_t sheath) {
    pairs.emplace_back(std::uint16_t(kItemDisplay + slot), display);
    pairs.emplace_back(std::uint16_t(kItemInfo + 2 * slot), info_word(info));
    pairs.emplace_back(std::uint16_t(kItemSheath + 2 * slot), sheath);
}

net::ObjectStore store_of(const FieldPairs& pairs) { return net::ObjectStore{net::ObjectFields::from_pairs(pairs)}; }

// A floating number's text: the amount rounded, at least 1 (a non-finite amount shows 1).
std::string number_text(float amount) {
    const double rounded = std::isfinite(amount) ? std::round(double(amount)) : 1.0;
    // Clamped as a double because a float cannot hold the largest 32-bit value exactly. 0.3 rounds
    // to 0 and shows as 1; 2.5 shows as 3.
    const double shown = std::clamp(rounded, 1.0, double(std::numeric_limits<std::uint32_t>::max()));
    return std::to_string(std::uint64_t(shown));
}

// A swing's damage: negative (and non-finite below) counted as 0, truncated, held to 32 bits.
std::uint32_t swing_damage(float amount) {
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (!(amount > 0.0f)) return 0;
    // The bound is 2^32, which a float holds exactly; converting a value that large to 32 bits
    // would be undefined. Below it the fraction is cut, so 7.9 gives 7.
    if (amount >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(amount);
}

}  // namespace detail

// Health and its maximum start at a fixed 100 and do not come from the spec; kill_unit later
// overwrites the same health field.
FieldPairs unit_fields(const UnitSpec& spec) {
    const std::uint64_t guid = unit_guid(spec.serial);
    FieldPairs pairs;
    // Ten words are always written, two of them for the GUID, plus three for each held item: two
    // items make 16.
    pairs.reserve(10 + 3 * spec.held.size());
    detail::guid_pairs(pairs, guid);
    pairs.emplace_back(detail::kType, 9);
    pairs.emplace_back(detail::kScale, detail::bits(spec.scale));
    pairs.emplace_back(detail::kHealth, 100);
    pairs.emplace_back(detail::kMaxHealth, 100);
    pairs.emplace_back(detail::kLevel, spec.level);
    pairs.emplace_back(detail::kFaction, spec.faction);
    pairs.emplace_back(detail::kBytes0, spec.bytes0);
    pairs.emplace_back(detail::kBytes2, spec.sheath);
    // A slot past the ranged one would land on the unit flags and aura fields; such an item is not shown.
    for (const data::HeldItem& item : spec.held)
        if (item.slot < detail::kHands) detail::hand_pairs(pairs, item.slot, item.display, item.info, item.sheath);
    return pairs;
}

FieldPairs object_fields(std::uint64_t serial, std::uint32_t display, float scale) {
    FieldPairs pairs;
    // Units, objects and ground effects have different high words, so the same serial gives three
    // different GUIDs. The serial is combined by OR and must stay within the low 48 bits, or it
    // would alter the high word.
    detail::guid_pairs(pairs, object_guid(serial));
    pairs.emplace_back(detail::kType, 33);
    pairs.emplace_back(detail::kScale, detail::bits(scale));
    pairs.emplace_back(detail::kObjectDisplay, display);
    pairs.emplace_back(detail::kObjectState, 1);
    pairs.emplace_back(detail::kObjectKind, 5);
    return pairs;
}

// The spell is written twice, as the entry and as the area's own spell field, and the size travels
// in the radius field while the scale stays 1. An engine position of (1, 2, 3) is stored as x =
// -3, y = -1, z = 2.
FieldPairs area_fields(std::uint64_t serial, std::uint32_t spell, float radius, glm::vec3 position) {
    FieldPairs pairs;
    detail::guid_pairs(pairs, area_guid(serial));
    pairs.emplace_back(detail::kType, 65);
    pairs.emplace_back(detail::kEntry, spell);
    pairs.emplace_back(detail::kScale, detail::bits(1.0f));
    pairs.emplace_back(detail::kAreaBytes, 1);
    pairs.emplace_back(detail::kAreaSpell, spell);
    pairs.emplace_back(detail::kAreaRadius, detail::bits(radius));
    // The served game's axes: x = −engine z, y = −engine x, z = engine y.
    pairs.emplace_back(detail::kAreaX, detail::bits(-position.z));
    pairs.emplace_back(detail::kAreaY, detail::bits(-position.x));
    pairs.emplace_back(detail::kAreaZ, detail::bits(position.y));
    pairs.emplace_back(detail::kAreaFacing, detail::bits(0.0f));
    return pairs;
}

engine::Entity spawn_unit(engine::Commands& commands, const UnitSpec& spec, glm::vec3 position, float yaw) {
    // The transform keeps a scale of 1; the spec's scale goes into NetEntity and the scale field
    // instead.
    engine::Transform at{position, glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(1.0f)};
    return commands
        .spawn(net::Guid{unit_guid(spec.serial)}, net::NetEntity{net::EntityKind::Unit, spec.display, spec.scale},
               detail::store_of(unit_fields(spec)), creature_anim::MovementState{},
               net::motion::facing::ScriptedFacing{}, at, engine::Visibility::Inherited, RunEntity{})
        .id();
}

// Unlike a unit, an object gets no movement or facing components and no rotation. Display and
// scale go into both NetEntity and the field store, so the two must come from the same arguments.
engine::Entity spawn_object(engine::Commands& commands, std::uint64_t serial, std::uint32_t display, float scale,
                            glm::vec3 position) {
    return commands
        .spawn(net::Guid{object_guid(serial)}, net::NetEntity{net::EntityKind::GameObject, display, scale},
               detail::store_of(object_fields(serial, display, scale)), engine::Transform::from_translation(position),
               engine::Visibility::Inherited, RunEntity{})
        .id();
}

// There is no display id to give; the spell and radius in the field store describe the effect. The
// position is held twice, in engine axes in the transform and in the served game's axes in the
// fields.
engine::Entity spawn_area_object(engine::Commands& commands, std::uint64_t serial, std::uint32_t spell, float radius,
                                 glm::vec3 position) {
    return commands
        .spawn(net::Guid{area_guid(serial)}, net::NetEntity{net::EntityKind::DynamicObject, std::nullopt, 1.0f},
               detail::store_of(area_fields(serial, spell, radius, position)),
               engine::Transform::from_translation(position), engine::Visibility::Inherited, RunEntity{})
        .id();
}

// Turning −Z by yaw about the vertical axis gives (−sin yaw, 0, −cos yaw), hence both minus signs.
// A direction of (1, 0, 0) yields −π/2. Height and length have no influence, so the direction need
// not be normalised.
float yaw_toward(glm::vec3 direction) { return std::atan2(-direction.x, -direction.z); }

// A null hand means "leave it alone": it adds no fields and no message, so passing null does not
// empty that hand.
void apply_equip(net::ObjectStore& store, engine::Entity entity, std::uint64_t guid,
                 engine::MessageWriter<net::FieldChanged>& changed, const data::WeaponDef* main_hand,
                 const data::WeaponDef* off_hand) {
    const std::array<const data::WeaponDef*, 2> hands{main_hand, off_hand};
    FieldPairs pairs;
    for (std::uint16_t slot = 0; slot < hands.size(); ++slot)
        if (const data::WeaponDef* find = hands[slot])
            detail::hand_pairs(pairs, slot, find->display, find->info, find->sheath);
    if (pairs.empty()) return;
    // The store is updated before the messages go out, so whoever handles one finds the new item
    // fields already there.
    store.fields.merge(net::ObjectFields::from_pairs(pairs));
    // Only the display field is announced; info and sheath change without a message and have to be
    // read from the store.
    for (std::uint16_t slot = 0; slot < hands.size(); ++slot)
        if (const data::WeaponDef* find = hands[slot])
            changed.write(net::FieldChanged{entity, guid, 0, find->display, std::uint16_t(detail::kItemDisplay + slot),
                                            detail::kUnitType});
}

// No FieldChanged goes out here, unlike in apply_equip and Marks::flush, so the death has to be
// noticed from the store. The maximum stays as it was.
void kill_unit(net::ObjectStore& store) { store.fields.merge(net::ObjectFields::from_pairs({{detail::kHealth, 0}})); }

void Marks::add(std::uint32_t spell, float seconds) {
    if (spell == 0) return;  // 0 is how an empty slot reads
    // All slots are searched for the spell before an empty one is taken. With slots {0, 5}, adding
    // 5 must find the second slot; filling the first would show the aura twice.
    for (Slot& slot : slots)
        if (slot.spell == spell) {
            // Never shortens: 3 seconds left and 2 added stays 3, and a permanent slot stays
            // permanent. The duration is not part of the aura fields, so nothing becomes dirty.
            slot.seconds = std::max(slot.seconds, seconds);
            return;
        }
    // With all eight slots taken the loop ends without a match and the new aura is dropped.
    for (Slot& slot : slots)
        if (slot.spell == 0) {
            slot = Slot{spell, seconds};
            dirty = true;
            return;
        }
}

void Marks::set(std::span<const std::uint32_t> spells) {
    std::array<std::uint32_t, kSlots> wanted{};
    // Spells past the eighth are cut off, and places without a spell stay 0, which empties their
    // slots.
    std::copy_n(spells.begin(), std::min(spells.size(), kSlots), wanted.begin());
    bool same = true;
    // Compares place by place, so the same spells in another order count as a change.
    for (std::size_t i = 0; i < kSlots; ++i) same = same && slots[i].spell == wanted[i];
    // Returning before dirty is set lets a caller repeat the same list without causing a new
    // announcement.
    if (same) return;
    for (std::size_t i = 0; i < kSlots; ++i) slots[i] = Slot{wanted[i], wanted[i] != 0 ? kPermanent : 0.0f};
    dirty = true;
}

void Marks::clear() {
    // Clearing slots that are already empty leaves dirty alone, so flush has nothing to send.
    if (std::none_of(slots.begin(), slots.end(), [](const Slot& s) { return s.spell != 0; })) return;
    slots.fill(Slot{});
    dirty = true;
}

FieldPairs Marks::aura_fields() const {
    FieldPairs pairs;
    pairs.reserve(kSlots + 1);
    const std::uint32_t nibble = base < kFoeBase ? 3u : 2u;
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < kSlots; ++i) {
        // Empty slots are written too, as 0, so an aura that ended is overwritten in the store.
        pairs.emplace_back(std::uint16_t(detail::kAuras + base + i), slots[i].spell);
        // Each slot owns four bits, and eight slots fill the word exactly. For a foe with slots 0
        // and 2 taken the word is 0x202.
        if (slots[i].spell != 0) flags |= nibble << (4 * i);
    }
    // One flags word covers eight aura slots, so base must be a multiple of 8. Base 32 writes
    // auras 79 to 86 and flags word 99.
    pairs.emplace_back(std::uint16_t(detail::kAuraFlags + base / 8), flags);
    return pairs;
}

// add, set and clear only change the slots; nothing reaches the store until this is called.
// Several changes in between are sent as one.
void Marks::flush(engine::Entity entity, std::uint64_t guid, net::ObjectStore& store,
                  engine::MessageWriter<net::FieldChanged>& changed) {
    if (!dirty) return;
    dirty = false;
    store.fields.merge(net::ObjectFields::from_pairs(aura_fields()));
    // One message stands for the whole block: it names the block's first aura field and carries a
    // fixed 1, not a spell, so the real values must be read from the store.
    changed.write(net::FieldChanged{entity, guid, 0, 1, std::uint16_t(detail::kAuras + base), detail::kUnitType});
}

void Fx::install(engine::App& app) {
    // An existing counter is kept, since replacing it could hand out order numbers that are
    // already in use.
    if (!app.world().has_resource<creature_anim::PlaySeq>()) app.insert_resource(creature_anim::PlaySeq{});
    app.add_message<creature_anim::CastEvent>();
    app.add_message<creature_anim::SpellGoTargets>();
    app.add_message<creature_anim::SwingMessage>();
    app.add_message<combat_text::CombatTextSpawn>();
}

void Fx::cast(engine::Entity caster, std::uint32_t spell, std::span<const engine::Entity> targets,
              std::optional<glm::vec3> destination) {
    // Both messages carry this one number, which ties the target list to its cast; drawing a
    // second number would separate them.
    const std::uint64_t n = seq->next();
    casts.write(creature_anim::CastEvent{creature_anim::CastEvent::Kind::Go, std::nullopt, glm::vec3(0.0f), caster, n,
                                         spell});
    go_targets.write(creature_anim::SpellGoTargets{caster, n, spell, {targets.begin(), targets.end()}, {},
                                                   destination, std::nullopt});
}

// Draws from the same counter as cast and impact, so the three can be ordered against each other.
// The damage is truncated while number rounds: 7.6 is sent as 7 here but shown as "8" there.
void Fx::swing(engine::Entity attacker, engine::Entity victim, float amount) {
    const std::uint64_t n = seq->next();
    swings.write(creature_anim::SwingMessage{attacker, victim, n, 2, 1, detail::swing_damage(amount), false});
}

// The unit that is hit stands in the place where cast puts the caster, and no target list follows.
void Fx::impact(engine::Entity unit, std::uint32_t spell) {
    const std::uint64_t n = seq->next();
    casts.write(creature_anim::CastEvent{creature_anim::CastEvent::Kind::Impact, std::nullopt, glm::vec3(0.0f), unit,
                                         n, spell});
}

// Takes no order number, so the text is not tied to a particular swing or cast.
void Fx::number(engine::Entity unit, float amount, bool critical, std::uint32_t colour) {
    numbers.write(combat_text::CombatTextSpawn{detail::number_text(amount), colour, unit, std::uint8_t(critical ? 2 : 0)});
}

}  // namespace quarnel_app::skarrow::units
