// The typed accessors of the 1.12 update-field layout. Each reads its index with one of a few rules
// for a field that was never sent (see the class): V known-and-zero reads 0, unknown is absent; Z
// reads 0 whenever not sent; NZ is absent unless sent and non-zero; G is a two-field GUID absent
// when the low field is not sent or the GUID is 0; GS the same GUID, absent only when not sent.
#include <bit>

#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_protocol::messages::update_object::fields {

namespace {

using OF = ObjectFields;
using O32 = std::optional<uint32_t>;
using O8 = std::optional<uint8_t>;
using OF32 = std::optional<float>;
using O64 = std::optional<uint64_t>;

// With a `block_len` of 40, an unsent field 22 reads 0 and an unsent field 46 is absent. The sent
// test comes first, so a stored value wins over both.
O32 v(const OF& f, uint32_t i) {
    if (f.is_sent(i)) return f.values[i];
    if (i < f.block_len) return 0u;
    return std::nullopt;
}
// Cannot tell an unsent field from one sent as 0; use `v` where that matters.
uint32_t z(const OF& f, uint32_t i) { return f.raw(i); }
O32 nz(const OF& f, uint32_t i) {
    if (f.is_sent(i) && f.values[i] != 0) return f.values[i];
    return std::nullopt;
}
// Reinterprets the stored bits and does not convert the number: 0x3F800000 gives 1.0. A known zero
// gives 0.0.
OF32 fl(const OF& f, uint32_t i) {
    auto w = v(f, i);
    if (!w) return std::nullopt;
    return std::bit_cast<float>(*w);
}
// True when at least one bit of the mask is set, so a mask of several bits asks for any of them
// and not for all.
bool bit(const OF& f, uint32_t i, uint32_t mask) { return f.is_sent(i) && (f.values[i] & mask) != 0; }
// Byte 0 is the lowest: 0x04030201 with n = 1 gives 2. `n` must be 0 to 3, as a shift by 32 or
// more is undefined.
O8 byte_v(const OF& f, uint32_t i, int n) {
    auto w = v(f, i);
    if (!w) return std::nullopt;
    return uint8_t(*w >> (8 * n));
}
uint8_t byte_z(const OF& f, uint32_t i, int n) { return uint8_t(f.raw(i) >> (8 * n)); }
// The low half is at `i` and the high half at `i + 1`. The high word is widened before the shift,
// which would otherwise push it out of 32 bits.
uint64_t guid_of(const OF& f, uint32_t i) { return uint64_t(f.raw(i)) | uint64_t(f.raw(i + 1)) << 32; }
// Only the low field decides presence, so a GUID whose high half alone was sent is absent. An
// unsent high half counts as 0.
O64 g(const OF& f, uint32_t i) {
    if (!f.is_sent(i)) return std::nullopt;
    const uint64_t id = guid_of(f, i);
    if (id == 0) return std::nullopt;
    return id;
}
// A GUID sent as 0 comes back as 0, which lets a caller tell an emptied slot from one never heard
// of.
O64 gs(const OF& f, uint32_t i) {
    if (!f.is_sent(i)) return std::nullopt;
    return guid_of(f, i);
}
// Drops the value when slot `s` lies past `last`, which is inclusive. Arguments are evaluated
// before the call, so the field at the out-of-range index has already been looked up by then and
// is merely discarded.
template <class T>
std::optional<T> slot(uint32_t s, uint32_t last, std::optional<T> value) {
    return s <= last ? value : std::nullopt;
}
// Low half first: 0x00020005 gives {5, 2}.
std::pair<uint16_t, uint16_t> halves(const OF& f, uint32_t i) {
    const uint32_t w = f.raw(i);
    return {uint16_t(w), uint16_t(w >> 16)};
}
std::optional<std::pair<uint16_t, uint16_t>> halves_v(const OF& f, uint32_t i) {
    auto w = v(f, i);
    if (!w) return std::nullopt;
    return std::pair{uint16_t(*w), uint16_t(*w >> 16)};
}
// The first three floats must all be known. The fourth goes through raw and never makes the
// position absent.
std::optional<Quad> position4(const OF& f, uint32_t i) {
    auto x = fl(f, i), y = fl(f, i + 1), zz = fl(f, i + 2);
    if (!x || !y || !zz) return std::nullopt;
    return Quad{*x, *y, *zz, std::bit_cast<float>(f.raw(i + 3))};
}
// Integer division, so fractions are cut: 255 shows as 25 for power 1, and 5500 as 5 for power 4.
// Other powers pass unchanged.
uint32_t shown(uint8_t p, uint32_t value) {
    if (p == 1) return value / 10;
    if (p == 4) return value / 1000;
    return value;
}

}  // namespace

// Object header.
uint8_t OF::object_type() const {
    // 0 means that the field is known to be zero, 255 that nothing is known of it.
    if (!is_sent(2)) return 2 < block_len ? 0 : 255;
    const uint32_t m = values[2];
    // The order matters because one word can carry several of these bits: 0x19 has both 0x10 and
    // 0x08 and must give 4, not 3.
    if (m & 0x10) return 4;
    if (m & 0x08) return 3;
    if (m & 0x20) return 5;
    return 0;
}
// Bit 0x04 has no type number of its own in object_type, so containers are recognised here.
bool OF::is_container() const { return bit(*this, 2, 0x04); }
O32 OF::object_entry() const { return v(*this, 3); }
OF32 OF::object_scale_x() const { return fl(*this, 4); }

// Item and container.
O64 OF::item_creator() const { return g(*this, 10); }
O32 OF::item_stack_count() const { return v(*this, 14); }
// Slots 0 to 4 are fields 16 to 20.
O32 OF::item_spell_charges(uint8_t s) const { return slot(s, 4, v(*this, 16u + s)); }
O32 OF::item_flags() const { return v(*this, 21); }
// Each enchantment takes three fields, the id at 22 + 3e and the charges at 24 + 3e: enchantment 2
// has them at 28 and 30. An id of 0 reads as no enchantment.
O32 OF::item_enchant(uint8_t e) const { return slot(e, 6, nz(*this, 22u + 3u * e)); }
uint32_t OF::item_enchant_charges(uint8_t e) const { return e <= 6 ? z(*this, 24u + 3u * e) : 0; }
uint32_t OF::item_random_properties_id() const { return z(*this, 44); }
O32 OF::item_text_id() const { return v(*this, 45); }
O32 OF::item_durability() const { return v(*this, 46); }
O32 OF::item_max_durability() const { return v(*this, 47); }
O32 OF::container_num_slots() const { return v(*this, 48); }
// Each slot is a GUID of two fields, so slot 35 sits at 120 and 121.
O64 OF::container_slot(uint8_t s) const { return slot(s, 35, gs(*this, 50u + 2u * s)); }

// Unit.
O64 OF::unit_charm() const { return g(*this, 6); }
O64 OF::unit_summon() const { return g(*this, 8); }
O64 OF::unit_charmed_by() const { return g(*this, 10); }
O64 OF::unit_summoned_by() const { return g(*this, 12); }
O64 OF::unit_created_by() const { return g(*this, 14); }
O64 OF::unit_target() const { return g(*this, 16); }
O64 OF::unit_channel_object() const { return g(*this, 20); }
O32 OF::unit_health() const { return v(*this, 22); }
// Powers 0 to 4 are fields 23 to 27, and their maxima 29 to 33 in the same order.
O32 OF::unit_power(uint8_t p) const { return slot(p, 4, v(*this, 23u + p)); }
O32 OF::unit_max_health() const { return v(*this, 28); }
O32 OF::unit_max_power(uint8_t p) const { return slot(p, 4, v(*this, 29u + p)); }
O32 OF::unit_level() const { return v(*this, 34); }
O32 OF::unit_faction_template() const { return v(*this, 35); }
O32 OF::unit_bytes_0() const { return v(*this, 36); }
O8 OF::unit_race() const { return byte_v(*this, 36, 0); }
O8 OF::unit_class() const { return byte_v(*this, 36, 1); }
O8 OF::unit_gender() const { return byte_v(*this, 36, 2); }
// Shares word 36 with race, class and gender, but reads 0 where those are absent.
uint8_t OF::unit_power_type() const { return byte_z(*this, 36, 3); }
O32 OF::unit_virtual_item_display(uint8_t s) const { return slot(s, 2, v(*this, 37u + s)); }
std::optional<std::array<uint8_t, 4>> OF::unit_virtual_item_info(uint8_t s) const {
    // Tested up front because the value is split into an array here and does not pass through
    // `slot`.
    if (s > 2) return std::nullopt;
    // Two fields per item: the four bytes come from the first, and unit_virtual_item_sheath reads
    // the lowest byte of the second.
    auto w = v(*this, 40u + 2u * s);
    if (!w) return std::nullopt;
    return std::array<uint8_t, 4>{uint8_t(*w), uint8_t(*w >> 8), uint8_t(*w >> 16), uint8_t(*w >> 24)};
}
O8 OF::unit_virtual_item_sheath(uint8_t s) const { return slot(s, 2, byte_v(*this, 41u + 2u * s, 0)); }
uint32_t OF::unit_flags() const { return z(*this, 46); }

// Gathers one aura from four groups of fields: the spell has a word per slot, the flags four bits,
// level and stack a byte each. Slot 13 has its spell at 60, flags in word 96 from bit 20, level in
// word 104 and stack in word 116, both from bit 8.
std::optional<UnitAuraSlot> OF::unit_aura(uint8_t s) const {
    if (s > 47) return std::nullopt;
    const uint32_t flag_word = v(*this, 95u + s / 8u).value_or(0);
    const uint8_t flags = uint8_t((flag_word >> (4 * (s % 8))) & 0xF);
    // Flags of 0 or 1 count as an empty slot, even if a spell id is still stored there.
    if (flags == 0 || flags == 1) return std::nullopt;
    auto spell = nz(*this, 47u + s);
    if (!spell) return std::nullopt;
    const uint8_t level = uint8_t(v(*this, 101u + s / 4u).value_or(0) >> (8 * (s % 4)));
    const uint8_t stack = uint8_t(v(*this, 113u + s / 4u).value_or(0) >> (8 * (s % 4)));
    // The wire holds the stack size less one, so 0 means a single application. 255 is kept as it
    // is, since adding one would wrap to 0.
    return UnitAuraSlot{*spell, s, flags, level, uint8_t(stack == 255 ? 255 : stack + 1)};
}
// Empty slots are left out, so an index in the result is not a slot number; use the slot stored in
// each entry.
std::vector<UnitAuraSlot> OF::unit_auras() const {
    std::vector<UnitAuraSlot> out;
    for (uint8_t s = 0; s < 48; ++s)
        if (auto a = unit_aura(s)) out.push_back(*a);
    return out;
}
// Indexed by slot and without the flag test of unit_aura, so an id can appear here for a slot
// which that method calls empty.
std::array<O32, 48> OF::unit_aura_ids() const {
    std::array<O32, 48> out;
    for (uint16_t s = 0; s < 48; ++s) out[s] = get_u32(uint16_t(47 + s));
    return out;
}
uint32_t OF::unit_aura_state() const { return z(*this, 125); }
// Hands 0 and 1 are fields 126 and 127; the ranged time at 128 has its own accessor.
O32 OF::unit_base_attack_time(uint8_t h) const { return slot(h, 1, v(*this, 126u + h)); }
O32 OF::unit_ranged_attack_time() const { return v(*this, 128); }
float OF::unit_bounding_radius() const { return std::bit_cast<float>(raw(129)); }
// The 1.5 stands in only when nothing is known of the field; a known zero stays 0.
float OF::unit_combat_reach() const { return fl(*this, 130).value_or(1.5f); }
O32 OF::unit_displayid() const { return v(*this, 131); }
O32 OF::unit_native_displayid() const { return v(*this, 132); }
uint32_t OF::unit_mount_display_id() const { return z(*this, 133); }
OF32 OF::unit_min_damage() const { return fl(*this, 134); }
OF32 OF::unit_max_damage() const { return fl(*this, 135); }
OF32 OF::unit_min_offhand_damage() const { return fl(*this, 136); }
OF32 OF::unit_max_offhand_damage() const { return fl(*this, 137); }
// Word 138 holds four things: stand state, loyalty and shapeshift form in its lower three bytes,
// and flags in the top byte, which the tests below reach with masks from 0x01000000 up.
uint8_t OF::unit_stand_state() const { return byte_z(*this, 138, 0); }
uint8_t OF::unit_loyalty_level() const { return byte_z(*this, 138, 1); }
uint8_t OF::unit_shapeshift_form() const { return byte_z(*this, 138, 2); }
bool OF::unit_is_ghost_visual() const { return bit(*this, 138, 0x01000000); }
bool OF::unit_is_stealthed() const { return bit(*this, 138, 0x02000000); }
bool OF::unit_is_untrackable() const { return bit(*this, 138, 0x04000000); }
uint32_t OF::unit_pet_number() const { return z(*this, 139); }
// The mask covers all bits, so this asks whether a non-zero pet number was sent.
bool OF::unit_is_pet_or_charm() const { return bit(*this, 139, 0xFFFFFFFF); }
O32 OF::unit_pet_name_timestamp() const { return v(*this, 140); }
std::pair<uint32_t, uint32_t> OF::unit_pet_experience() const { return {z(*this, 141), z(*this, 142)}; }
uint32_t OF::unit_dynamic_flags() const { return z(*this, 143); }
bool OF::unit_lootable() const { return bit(*this, 143, 0x01); }
bool OF::unit_tapped() const { return bit(*this, 143, 0x04); }
bool OF::unit_tapped_by_player() const { return bit(*this, 143, 0x08); }
bool OF::unit_dynflag_dead() const { return bit(*this, 143, 0x20); }
uint32_t OF::unit_channel_spell() const { return z(*this, 144); }
O32 OF::unit_created_by_spell() const { return nz(*this, 146); }
uint32_t OF::unit_npc_flags() const { return z(*this, 147); }
uint32_t OF::unit_emote_state() const { return z(*this, 148); }
// Returns the high half first, the reverse of `halves`: 0x000A0003 gives {10, 3}.
std::pair<uint16_t, uint16_t> OF::unit_training_points() const {
    const auto [lo, hi] = halves(*this, 149);
    return {hi, lo};
}
O32 OF::unit_stat(uint8_t s) const { return slot(s, 4, v(*this, 150u + s)); }
// Indexes 0 to 6 are fields 155 to 161; the bound keeps 7 from reading base mana at 162.
O32 OF::unit_resistance(uint8_t r) const { return slot(r, 6, v(*this, 155u + r)); }
O32 OF::unit_base_mana() const { return v(*this, 162); }
O32 OF::unit_base_health() const { return v(*this, 163); }
O8 OF::unit_sheath_state() const { return byte_v(*this, 164, 0); }
O32 OF::unit_attack_power() const { return v(*this, 165); }
std::pair<uint16_t, uint16_t> OF::unit_attack_power_mods() const { return halves(*this, 166); }
OF32 OF::unit_attack_power_multiplier() const { return fl(*this, 167); }
O32 OF::unit_ranged_attack_power() const { return v(*this, 168); }
std::pair<uint16_t, uint16_t> OF::unit_ranged_attack_power_mods() const { return halves(*this, 169); }
OF32 OF::unit_ranged_attack_power_multiplier() const { return fl(*this, 170); }
OF32 OF::unit_min_ranged_damage() const { return fl(*this, 171); }
OF32 OF::unit_max_ranged_damage() const { return fl(*this, 172); }

bool OF::unit_is_dead() const {
    // A non-zero maximum must have been sent, so a unit of which nothing is known is not dead.
    // Unsent health then counts as zero: a maximum of 100 with no health field is dead.
    return is_sent(28) && values[28] != 0 && (!is_sent(22) || values[22] == 0);
}
// Wider than unit_is_dead: dynamic flag 0x20 or stand state 7 is enough, whatever the health says.
bool OF::unit_reads_dead() const {
    return unit_is_dead() || bit(*this, 143, 0x20) || (is_sent(138) && (values[138] & 0xFF) == 7);
}
// Adds the ghost bit of the player flags, but looks at neither the dynamic flag nor the stand
// state.
bool OF::is_dead_or_ghost() const { return unit_is_dead() || bit(*this, 190, 0x10); }
O32 OF::unit_shown_health() const {
    // The flag overrides the health field, so a unit with health left, or with none known, shows
    // 0.
    if (bit(*this, 143, 0x20)) return 0u;
    return unit_health();
}
O32 OF::unit_shown_power(uint8_t p) const {
    // Must precede the flag test, or a power that does not exist would read 0 on a unit with that
    // flag.
    if (p > 4) return std::nullopt;
    if (bit(*this, 143, 0x20)) return 0u;
    auto w = unit_power(p);
    // Only a sent value is scaled. An unsent one that is known is 0 and stays so.
    if (w && is_sent(23u + p)) return shown(p, *w);
    return w;
}
// Dynamic flag 0x20 does not zero the maximum, so such a unit shows 0 out of its full power.
O32 OF::unit_shown_max_power(uint8_t p) const {
    auto w = unit_max_power(p);
    if (w && is_sent(29u + p)) return shown(p, *w);
    return w;
}
// A charmer comes before the summoner or creator, so a charmed pet belongs to whoever charmed it
// for as long as that field is set.
O64 OF::unit_owner(bool by_summoner) const {
    if (auto c = unit_charmed_by()) return c;
    return by_summoner ? unit_summoned_by() : unit_created_by();
}
// The mirror of unit_owner: a charmed unit hides the summoned one.
O64 OF::unit_pet_guid() const {
    if (auto c = unit_charm()) return c;
    return unit_summon();
}

// Player.
uint64_t OF::player_duel_arbiter() const { return is_sent(188) ? guid_of(*this, 188) : 0; }
uint32_t OF::player_flags() const { return z(*this, 190); }
bool OF::player_is_group_leader() const { return bit(*this, 190, 0x01); }
bool OF::player_is_ghost() const { return bit(*this, 190, 0x10); }
bool OF::player_is_resting() const { return bit(*this, 190, 0x20); }
bool OF::player_hides_helm() const { return bit(*this, 190, 0x400); }
bool OF::player_hides_cloak() const { return bit(*this, 190, 0x800); }
uint32_t OF::player_guild_id() const { return z(*this, 191); }
uint32_t OF::player_guild_rank() const { return z(*this, 192); }
O32 OF::player_bytes() const { return v(*this, 193); }
O8 OF::player_skin() const { return byte_v(*this, 193, 0); }
O8 OF::player_face() const { return byte_v(*this, 193, 1); }
O8 OF::player_hair_style() const { return byte_v(*this, 193, 2); }
O8 OF::player_hair_color() const { return byte_v(*this, 193, 3); }
O32 OF::player_bytes_2() const { return v(*this, 194); }
O8 OF::player_facial_hair() const { return byte_v(*this, 194, 0); }
// Byte 1 of this word has no accessor.
O8 OF::player_bank_bag_slots_purchased() const { return byte_v(*this, 194, 2); }
O8 OF::player_rest_state() const { return byte_v(*this, 194, 3); }
O8 OF::player_drunk_byte() const { return byte_v(*this, 195, 1); }
O8 OF::player_pvp_medal() const { return byte_v(*this, 195, 2); }
O8 OF::player_pvp_rank() const { return byte_v(*this, 195, 3); }
uint32_t OF::player_duel_team() const { return z(*this, 196); }
std::optional<QuestLogSlot> OF::player_quest_log(uint8_t q) const {
    if (q > 19) return std::nullopt;
    // Each quest takes three fields: the id, a word of counters and state, and the timer. Quest 2
    // starts at 204.
    const uint32_t base = 198u + 3u * q;
    auto id = v(*this, base);
    // Only an id that is not known makes the entry absent. A known zero returns an entry with
    // quest id 0, which callers must treat as they see fit.
    if (!id) return std::nullopt;
    const uint32_t w = raw(base + 1);
    QuestLogSlot s;
    s.quest_id = *id;
    // Four counters of six bits fill the low 24 bits, so each holds at most 63, and the top byte
    // is the state. 0x01000042 gives counters 2, 1, 0, 0 and state 1.
    for (int i = 0; i < 4; ++i) s.counters[size_t(i)] = uint8_t((w >> (6 * i)) & 0x3F);
    s.state = uint8_t(w >> 24);
    s.timer = raw(base + 2);
    return s;
}
// Each visible item spans 12 fields: the entry first, then seven enchantments, then the properties
// at offset 8. Slot 1 starts at 272.
O32 OF::player_visible_item_entry(uint8_t s) const { return slot(s, 18, nz(*this, 260u + 12u * s)); }
O32 OF::player_visible_item_enchant(uint8_t s, uint8_t e) const {
    // The bound on `e` keeps a lookup inside its item, since e = 7 would read the properties
    // field.
    if (s > 18 || e > 6) return std::nullopt;
    return nz(*this, 261u + 12u * s + e);
}
// Only the low half of the word is returned.
uint16_t OF::player_visible_item_properties(uint8_t s) const { return s <= 18 ? uint16_t(raw(268u + 12u * s)) : 0; }
// The slot groups from here to the keyring lie back to back, two fields per slot, so each bound
// matters: slot 23 here would be field 532, the first pack slot.
O64 OF::player_inv_slot(uint8_t s) const { return slot(s, 22, gs(*this, 486u + 2u * s)); }
O64 OF::player_pack_slot(uint8_t s) const { return slot(s, 15, gs(*this, 532u + 2u * s)); }
O64 OF::player_bank_slot(uint8_t s) const { return slot(s, 23, gs(*this, 564u + 2u * s)); }
O64 OF::player_bank_bag_slot(uint8_t s) const { return slot(s, 5, gs(*this, 612u + 2u * s)); }
O64 OF::player_buyback_slot(uint8_t s) const { return slot(s, 11, gs(*this, 624u + 2u * s)); }
O64 OF::player_keyring_slot(uint8_t s) const { return slot(s, 31, gs(*this, 648u + 2u * s)); }
O64 OF::player_farsight() const { return g(*this, 712); }
// Returns a plain 0 both when unsent and when the GUID is 0, unlike player_farsight.
uint64_t OF::player_combo_target() const { return is_sent(714) ? guid_of(*this, 714) : 0; }
O32 OF::player_xp() const { return v(*this, 716); }
O32 OF::player_next_level_xp() const { return v(*this, 717); }
// Three words per skill are split into six halves, low half first. Slot 127 ends at field 1101,
// right before the talent points. A known zero gives an entry of zeros, not an absent one.
std::optional<PlayerSkillSlot> OF::player_skill(uint8_t s) const {
    if (s > 127) return std::nullopt;
    const uint32_t base = 718u + 3u * s;
    auto first = v(*this, base);
    if (!first) return std::nullopt;
    const uint32_t second = raw(base + 1), third = raw(base + 2);
    return PlayerSkillSlot{uint16_t(*first), uint16_t(*first >> 16), uint16_t(second),
                           uint16_t(second >> 16), uint16_t(third), uint16_t(third >> 16)};
}
O32 OF::player_talent_points() const { return v(*this, 1102); }
O32 OF::player_free_professions() const { return v(*this, 1103); }
uint32_t OF::player_track_creatures() const { return z(*this, 1104); }
uint32_t OF::player_track_resources() const { return z(*this, 1105); }
OF32 OF::player_block_percentage() const { return fl(*this, 1106); }
OF32 OF::player_dodge_percentage() const { return fl(*this, 1107); }
OF32 OF::player_parry_percentage() const { return fl(*this, 1108); }
OF32 OF::player_crit_percentage() const { return fl(*this, 1109); }
// `w` counts 32-bit words, of which there are 64, not single zones; past the last the answer is 0.
uint32_t OF::player_explored_zone_slot(uint16_t w) const { return w <= 63 ? z(*this, 1111u + w) : 0; }
O32 OF::player_rest_state_experience() const { return v(*this, 1175); }
O32 OF::player_money() const { return v(*this, 1176); }
// From here to field 1221 stand groups of five stats or seven resistances with no gap between
// them, so an index past its bound would land in the next group.
O32 OF::player_posstat(uint8_t s) const { return slot(s, 4, v(*this, 1177u + s)); }
O32 OF::player_negstat(uint8_t s) const { return slot(s, 4, v(*this, 1182u + s)); }
O32 OF::player_resistance_buff_pos(uint8_t r) const { return slot(r, 6, v(*this, 1187u + r)); }
O32 OF::player_resistance_buff_neg(uint8_t r) const { return slot(r, 6, v(*this, 1194u + r)); }
O32 OF::player_mod_damage_done_pos(uint8_t r) const { return slot(r, 6, v(*this, 1201u + r)); }
O32 OF::player_mod_damage_done_neg(uint8_t r) const { return slot(r, 6, v(*this, 1208u + r)); }
// The only float among these groups; its neighbours are raw words, even where they hold negative
// amounts.
OF32 OF::player_mod_damage_done_pct(uint8_t r) const { return slot(r, 6, fl(*this, 1215u + r)); }
bool OF::player_track_stealthed() const { return bit(*this, 1222, 0x02); }
bool OF::player_release_timer_running() const { return bit(*this, 1222, 0x08); }
// Word 1222 keeps flags in its lowest byte, tested by the two methods above, and separate values
// in the other three.
O8 OF::player_combo_points() const { return byte_v(*this, 1222, 1); }
O8 OF::player_action_bar_toggles() const { return byte_v(*this, 1222, 2); }
O8 OF::player_honor_rank() const { return byte_v(*this, 1222, 3); }
O32 OF::player_ammo_id() const { return v(*this, 1223); }
O32 OF::player_self_res_spell() const { return nz(*this, 1224); }
// Price and timestamp use the same slot numbers, 0 to 11, as the GUIDs of player_buyback_slot.
O32 OF::player_buyback_price(uint8_t s) const { return slot(s, 11, v(*this, 1226u + s)); }
O32 OF::player_buyback_timestamp(uint8_t s) const { return slot(s, 11, v(*this, 1238u + s)); }
std::optional<std::pair<uint16_t, uint16_t>> OF::player_session_kills() const { return halves_v(*this, 1250); }
std::optional<std::pair<uint16_t, uint16_t>> OF::player_yesterday_kills() const { return halves_v(*this, 1251); }
std::optional<std::pair<uint16_t, uint16_t>> OF::player_last_week_kills() const { return halves_v(*this, 1252); }
std::optional<std::pair<uint16_t, uint16_t>> OF::player_this_week_kills() const { return halves_v(*this, 1253); }
O32 OF::player_this_week_contribution() const { return v(*this, 1254); }
O32 OF::player_lifetime_honorable_kills() const { return v(*this, 1255); }
O32 OF::player_lifetime_dishonorable_kills() const { return v(*this, 1256); }
O32 OF::player_yesterday_contribution() const { return v(*this, 1257); }
O32 OF::player_last_week_contribution() const { return v(*this, 1258); }
O32 OF::player_last_week_rank() const { return v(*this, 1259); }
O8 OF::player_honor_rank_bar() const { return byte_v(*this, 1260, 0); }
O32 OF::player_watched_faction() const { return v(*this, 1261); }

// Game object.
O64 OF::gameobject_created_by() const { return g(*this, 6); }
O32 OF::gameobject_displayid() const { return v(*this, 8); }
uint32_t OF::gameobject_flags() const { return z(*this, 9); }
std::optional<Quad> OF::gameobject_rotation() const {
    // One sent component is enough, and the rest read 0: with only 12 and 13 sent the first two
    // are 0. If none was sent the rotation is absent, even when the block covers the fields.
    if (!is_sent(10) && !is_sent(11) && !is_sent(12) && !is_sent(13)) return std::nullopt;
    return Quad{std::bit_cast<float>(raw(10)), std::bit_cast<float>(raw(11)), std::bit_cast<float>(raw(12)),
                std::bit_cast<float>(raw(13))};
}
O32 OF::gameobject_state() const { return v(*this, 14); }
// Fields 15 to 18, of which the last may be missing.
std::optional<Quad> OF::gameobject_position() const { return position4(*this, 15); }
uint32_t OF::gameobject_dynamic_flags() const { return z(*this, 19); }
uint32_t OF::gameobject_faction() const { return z(*this, 20); }
uint32_t OF::gameobject_type_id() const { return z(*this, 21); }
uint32_t OF::gameobject_level() const { return z(*this, 22); }

// Dynamic object.
O64 OF::dynamicobject_caster() const { return g(*this, 6); }
O32 OF::dynamicobject_bytes() const { return v(*this, 8); }
O32 OF::dynamicobject_spell_id() const { return nz(*this, 9); }
OF32 OF::dynamicobject_radius() const { return fl(*this, 10); }
std::optional<Quad> OF::dynamicobject_position() const { return position4(*this, 11); }

// Corpse.
O64 OF::corpse_owner() const { return g(*this, 6); }
O32 OF::corpse_display_id() const { return nz(*this, 12); }
std::optional<std::pair<uint32_t, uint8_t>> OF::corpse_item(uint8_t s) const {
    if (!is_sent(13u + s)) return std::nullopt;
    const uint32_t w = values[13u + s];
    // The low 24 bits decide: a word with only its top byte set counts as no item. 0x0B001234
    // gives {0x1234, 0x0B}.
    if ((w & 0xFFFFFF) == 0) return std::nullopt;
    return std::pair{w & 0xFFFFFFu, uint8_t(w >> 24)};
}
std::optional<std::array<uint8_t, 7>> OF::corpse_look() const {
    // Both words must be known. The lowest byte of field 32 is left out, so the array starts with
    // the byte that corpse_race returns.
    auto a = v(*this, 32), b = v(*this, 33);
    if (!a || !b) return std::nullopt;
    return std::array<uint8_t, 7>{uint8_t(*a >> 8), uint8_t(*a >> 16), uint8_t(*a >> 24), uint8_t(*b),
                                  uint8_t(*b >> 8), uint8_t(*b >> 16), uint8_t(*b >> 24)};
}
uint8_t OF::corpse_race() const { return byte_z(*this, 32, 1); }
uint32_t OF::corpse_guild() const { return z(*this, 34); }
uint32_t OF::corpse_flags() const { return z(*this, 35); }
// The same word as corpse_flags, but absent when not known instead of 0.
O32 OF::corpse_flags_present() const { return v(*this, 35); }
bool OF::corpse_is_bones() const { return bit(*this, 35, 0x01); }
bool OF::corpse_hides_helm() const { return bit(*this, 35, 0x08); }
bool OF::corpse_hides_cloak() const { return bit(*this, 35, 0x10); }
bool OF::corpse_pvp_insignia() const { return bit(*this, 35, 0x20); }
// Tests word 36, not the flags word 35 used by the methods above.
bool OF::corpse_lootable() const { return bit(*this, 36, 0x01); }

}  // namespace quarnel_protocol::messages::update_object::fields
