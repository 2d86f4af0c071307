// One object's replicated update fields, stored densely by field index (32 slots per mask word), and
// the typed accessors that give the indices of the 1.12 field layout their meaning.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/parse_error.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages::update_object::fields {

// One aura with its slot number included, so an entry taken out of a list still says which slot it
// belongs to.
struct UnitAuraSlot {
    uint32_t spell_id = 0;
    uint8_t slot = 0;
    uint8_t flags = 0;
    uint8_t level = 0;
    uint8_t stack_count = 0;
    bool operator==(const UnitAuraSlot&) const = default;
};

// Six u16 members come to 96 bits, as much as three 32-bit fields hold.
struct PlayerSkillSlot {
    uint16_t skill_id = 0;
    uint16_t skill_step = 0;
    uint16_t value = 0;
    uint16_t max_value = 0;
    uint16_t temp_bonus = 0;
    uint16_t perm_bonus = 0;
    bool operator==(const PlayerSkillSlot&) const = default;
};

// The four counters are bytes, so each one tops out at 255. The defaults describe a slot with
// every member 0, which is not the same as an accessor returning nullopt.
struct QuestLogSlot {
    uint32_t quest_id = 0;
    std::array<uint8_t, 4> counters{};
    uint32_t timer = 0;
    uint8_t state = 0;
    bool operator==(const QuestLogSlot&) const = default;
};

struct Quad {
    float x = 0, y = 0, z = 0, w = 0;
    // Compares as floats: 0.0 equals -0.0, and a Quad holding a NaN is not equal even to itself.
    // `merge_diff` compares the raw words instead, so the two can disagree about whether a
    // position changed.
    bool operator==(const Quad&) const = default;
};

// The field count of each object type's layout: object, item, container, unit, player, game object,
// dynamic object, corpse.
inline constexpr std::array<uint16_t, 8> kLayoutFieldCounts{6, 48, 122, 188, 1282, 26, 16, 38};
// The object type whose layout has `block_len` fields, 255 for none.
constexpr uint8_t type_of_block_len(uint16_t block_len) {
    // The counts in the table are all different, so the first match is the only one: 122 gives 2,
    // 188 gives 3. A new entry that repeated a count would never be returned.
    for (size_t t = 0; t < kLayoutFieldCounts.size(); ++t)
        if (kLayoutFieldCounts[t] == block_len) return uint8_t(t);
    // Outside the valid indices 0 to 7, so it can't be mistaken for a type. A `block_len` of 0
    // ends up here too.
    return 255;
}

// Holds either the known state of an object or one incoming update, told apart by `block_len`. A
// field can be in three states: sent with a value, not sent but inside the layout of a full block
// (its value is then 0), or unknown. The members are public, so code that edits them directly has
// to keep `mask` and `values` in step itself.
class ObjectFields {
public:
    // Field indices are u16: 2048 mask words at most.
    static constexpr size_t kMaxMaskWords = 2048;
    // The largest layout of any object type (the player's): no object has a field at or past it.
    static constexpr uint16_t kMaxLayoutFields = kLayoutFieldCounts[4];

    // Field i is bit i % 32 of word i / 32: field 70 is bit 6 of mask[2]. Resize this together
    // with `values`, because the readers check the mask alone before they index `values`.
    std::vector<uint32_t> mask;
    std::vector<uint32_t> values;  // 32 slots per mask word; a slot whose bit is clear holds 0
    // Nonzero marks a full block of that many fields: merging it replaces the object, and its
    // unsent fields below this count read as 0. Zero marks a partial update, whose unsent fields
    // are unknown. `read`, `insert` and `drop_from` leave it alone, so a freshly read object has 0
    // here.
    uint16_t block_len = 0;
    // Fields sent past the layout and dropped on the way in (by `read` or `drop_from`), for the
    // store to count; a store keeps 0 here.
    uint16_t refused = 0;

    // Reads a field block. Storage covers the mask words up to the last one with a bit set: a block
    // that announces 255 words but sets few fields costs only what it sets. A field at or past
    // kMaxLayoutFields is read and refused, so one block stores at most 41 mask words.
    static std::expected<ObjectFields, ParseError> read(wire::ReadCursor& c);
    // Builds a partial update, with `block_len` 0. Pairs may come in any order, and if an index
    // appears twice the later value wins. Unlike `read`, this does not refuse fields past
    // kMaxLayoutFields.
    static ObjectFields from_pairs(const std::vector<std::pair<uint16_t, uint32_t>>& pairs);

    // Drops every field at or past `count` (a type's layout size), shrinks the storage to the
    // fields kept, adds the number dropped to `refused` and returns it.
    uint16_t drop_from(uint16_t count);

    // Sets the field's bit even when the value is 0, so a sent zero stays distinct from an unsent
    // field. Storage grows to the word that holds the index: 40 needs two mask words and 64 slots,
    // and 65535 needs all 2048 words.
    void insert(uint16_t index, uint32_t value);
    // Takes its argument as an rvalue, and a full block is moved from, so don't use the incoming
    // object afterwards. A partial update can add or overwrite fields but never clears a bit that
    // is already set.
    void merge(ObjectFields&& incoming);
    // Ends in the same state as `merge`, and calls `changed` with the index, the old value and the
    // new value for each field whose value differs. An unsent field counts as 0 in the comparison,
    // so a field that first arrives as 0 is stored without a call. `changed` must hold a callable:
    // an empty std::function throws at the first difference. In a partial update, the fields
    // before the reported one are already written when the call comes.
    void merge_diff(ObjectFields&& incoming, const std::function<void(uint16_t, uint32_t, uint32_t)>& changed);

    // Takes a u32 so that an index one past the u16 range can be asked about and simply answers
    // false.
    [[nodiscard]] bool is_sent(uint32_t index) const {
        const size_t w = index / 32;
        // The length test has to come first, since storage ends at the last word in use and a
        // higher field has no mask word to read.
        return w < mask.size() && (mask[w] >> (index % 32) & 1u) != 0;
    }
    // Gives 0 for an unsent field without saying whether that zero is real. Use `get_u32` or
    // `known` where the difference matters.
    [[nodiscard]] uint32_t raw(uint32_t index) const { return is_sent(index) ? values[index] : 0; }
    // Tells whether the field has a definite value, sent or implied. With `block_len` 188, an
    // unsent field 150 is known to be 0, while an unsent field 200 is not known.
    [[nodiscard]] bool known(uint32_t index) const { return is_sent(index) || index < block_len; }

    // Follows the same rule as `known`: the sent value, else 0 below `block_len`, else nullopt. In
    // a partial update, nullopt therefore means that the update says nothing about the field.
    [[nodiscard]] std::optional<uint32_t> get_u32(uint16_t index) const;
    // Joins two neighbouring fields, the low half at `index` and the high half after it: 0x10 and
    // 0x1 give 0x100000010. The low half alone decides presence. If only the high half was sent
    // the result is nullopt, and an unsent high half reads as 0. Unlike `get_u32`, `block_len`
    // plays no part.
    [[nodiscard]] std::optional<uint64_t> get_guid(uint16_t index) const;
    // Looks at the mask bits alone. Fields sent with value 0 make the object non-empty, while a
    // full block that sent nothing is empty despite its nonzero `block_len`.
    [[nodiscard]] bool is_empty() const;
    // Derives the type from `block_len`, not from any field, so it gives 255 for an object that
    // has only had partial updates.
    [[nodiscard]] uint8_t created_as() const;

    // Object header.
    [[nodiscard]] uint8_t object_type() const;
    // A plain result, here and in the accessors below, has no way to say that the field is
    // unknown; the optional ones can. Check `known` on the field where that matters.
    [[nodiscard]] bool is_container() const;
    [[nodiscard]] std::optional<uint32_t> object_entry() const;
    // Storage holds u32 words whatever the type of the field, so a float lies in `values` as its
    // bit pattern: 1.0f is 0x3F800000. `raw` and the callback of `merge_diff` deal in those bits,
    // not in the number.
    [[nodiscard]] std::optional<float> object_scale_x() const;

    // Item and container.
    [[nodiscard]] std::optional<uint64_t> item_creator() const;
    [[nodiscard]] std::optional<uint32_t> item_stack_count() const;
    [[nodiscard]] std::optional<uint32_t> item_spell_charges(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> item_flags() const;
    [[nodiscard]] std::optional<uint32_t> item_enchant(uint8_t e) const;
    [[nodiscard]] uint32_t item_enchant_charges(uint8_t e) const;
    [[nodiscard]] uint32_t item_random_properties_id() const;
    [[nodiscard]] std::optional<uint32_t> item_text_id() const;
    [[nodiscard]] std::optional<uint32_t> item_durability() const;
    [[nodiscard]] std::optional<uint32_t> item_max_durability() const;
    [[nodiscard]] std::optional<uint32_t> container_num_slots() const;
    // `s` counts slots, not fields. A GUID takes two fields, so the 122 fields of the container
    // layout could hold 61 at the very most, far fewer than a uint8_t can name.
    [[nodiscard]] std::optional<uint64_t> container_slot(uint8_t s) const;

    // Unit.
    [[nodiscard]] std::optional<uint64_t> unit_charm() const;
    [[nodiscard]] std::optional<uint64_t> unit_summon() const;
    [[nodiscard]] std::optional<uint64_t> unit_charmed_by() const;
    [[nodiscard]] std::optional<uint64_t> unit_summoned_by() const;
    [[nodiscard]] std::optional<uint64_t> unit_created_by() const;
    [[nodiscard]] std::optional<uint64_t> unit_target() const;
    [[nodiscard]] std::optional<uint64_t> unit_channel_object() const;
    [[nodiscard]] std::optional<uint32_t> unit_health() const;
    [[nodiscard]] std::optional<uint32_t> unit_power(uint8_t p) const;
    [[nodiscard]] std::optional<uint32_t> unit_max_health() const;
    [[nodiscard]] std::optional<uint32_t> unit_max_power(uint8_t p) const;
    [[nodiscard]] std::optional<uint32_t> unit_level() const;
    [[nodiscard]] std::optional<uint32_t> unit_faction_template() const;
    [[nodiscard]] std::optional<uint32_t> unit_bytes_0() const;
    [[nodiscard]] std::optional<uint8_t> unit_race() const;
    [[nodiscard]] std::optional<uint8_t> unit_class() const;
    [[nodiscard]] std::optional<uint8_t> unit_gender() const;
    [[nodiscard]] uint8_t unit_power_type() const;
    [[nodiscard]] std::optional<uint32_t> unit_virtual_item_display(uint8_t s) const;
    [[nodiscard]] std::optional<std::array<uint8_t, 4>> unit_virtual_item_info(uint8_t s) const;
    [[nodiscard]] std::optional<uint8_t> unit_virtual_item_sheath(uint8_t s) const;
    [[nodiscard]] uint32_t unit_flags() const;
    [[nodiscard]] std::optional<UnitAuraSlot> unit_aura(uint8_t s) const;
    // Take the slot number from each element rather than from its position in the vector.
    [[nodiscard]] std::vector<UnitAuraSlot> unit_auras() const;
    // The array has a fixed 48 entries and needs no allocation. Each entry is optional by itself,
    // so one can be missing while its neighbours are present.
    [[nodiscard]] std::array<std::optional<uint32_t>, 48> unit_aura_ids() const;
    [[nodiscard]] uint32_t unit_aura_state() const;
    [[nodiscard]] std::optional<uint32_t> unit_base_attack_time(uint8_t h) const;
    [[nodiscard]] std::optional<uint32_t> unit_ranged_attack_time() const;
    [[nodiscard]] float unit_bounding_radius() const;
    [[nodiscard]] float unit_combat_reach() const;
    [[nodiscard]] std::optional<uint32_t> unit_displayid() const;
    [[nodiscard]] std::optional<uint32_t> unit_native_displayid() const;
    [[nodiscard]] uint32_t unit_mount_display_id() const;
    [[nodiscard]] std::optional<float> unit_min_damage() const;
    [[nodiscard]] std::optional<float> unit_max_damage() const;
    [[nodiscard]] std::optional<float> unit_min_offhand_damage() const;
    [[nodiscard]] std::optional<float> unit_max_offhand_damage() const;
    [[nodiscard]] uint8_t unit_stand_state() const;
    [[nodiscard]] uint8_t unit_loyalty_level() const;
    [[nodiscard]] uint8_t unit_shapeshift_form() const;
    [[nodiscard]] bool unit_is_ghost_visual() const;
    [[nodiscard]] bool unit_is_stealthed() const;
    [[nodiscard]] bool unit_is_untrackable() const;
    [[nodiscard]] uint32_t unit_pet_number() const;
    [[nodiscard]] bool unit_is_pet_or_charm() const;
    [[nodiscard]] std::optional<uint32_t> unit_pet_name_timestamp() const;
    [[nodiscard]] std::pair<uint32_t, uint32_t> unit_pet_experience() const;
    [[nodiscard]] uint32_t unit_dynamic_flags() const;
    [[nodiscard]] bool unit_lootable() const;
    [[nodiscard]] bool unit_tapped() const;
    [[nodiscard]] bool unit_tapped_by_player() const;
    [[nodiscard]] bool unit_dynflag_dead() const;
    [[nodiscard]] uint32_t unit_channel_spell() const;
    [[nodiscard]] std::optional<uint32_t> unit_created_by_spell() const;
    [[nodiscard]] uint32_t unit_npc_flags() const;
    [[nodiscard]] uint32_t unit_emote_state() const;
    // Two u16 values together fill the 32 bits of one field. Both halves have the same type, so
    // swapping them at a call site compiles without a warning.
    [[nodiscard]] std::pair<uint16_t, uint16_t> unit_training_points() const;
    [[nodiscard]] std::optional<uint32_t> unit_stat(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> unit_resistance(uint8_t r) const;
    [[nodiscard]] std::optional<uint32_t> unit_base_mana() const;
    [[nodiscard]] std::optional<uint32_t> unit_base_health() const;
    [[nodiscard]] std::optional<uint8_t> unit_sheath_state() const;
    [[nodiscard]] std::optional<uint32_t> unit_attack_power() const;
    [[nodiscard]] std::pair<uint16_t, uint16_t> unit_attack_power_mods() const;
    [[nodiscard]] std::optional<float> unit_attack_power_multiplier() const;
    [[nodiscard]] std::optional<uint32_t> unit_ranged_attack_power() const;
    [[nodiscard]] std::pair<uint16_t, uint16_t> unit_ranged_attack_power_mods() const;
    [[nodiscard]] std::optional<float> unit_ranged_attack_power_multiplier() const;
    [[nodiscard]] std::optional<float> unit_min_ranged_damage() const;
    [[nodiscard]] std::optional<float> unit_max_ranged_damage() const;
    [[nodiscard]] bool unit_is_dead() const;
    [[nodiscard]] bool unit_reads_dead() const;
    [[nodiscard]] bool is_dead_or_ghost() const;
    [[nodiscard]] std::optional<uint32_t> unit_shown_health() const;
    [[nodiscard]] std::optional<uint32_t> unit_shown_power(uint8_t p) const;
    [[nodiscard]] std::optional<uint32_t> unit_shown_max_power(uint8_t p) const;
    [[nodiscard]] std::optional<uint64_t> unit_owner(bool by_summoner) const;
    [[nodiscard]] std::optional<uint64_t> unit_pet_guid() const;

    // Player.
    [[nodiscard]] uint64_t player_duel_arbiter() const;
    [[nodiscard]] uint32_t player_flags() const;
    [[nodiscard]] bool player_is_group_leader() const;
    [[nodiscard]] bool player_is_ghost() const;
    [[nodiscard]] bool player_is_resting() const;
    [[nodiscard]] bool player_hides_helm() const;
    [[nodiscard]] bool player_hides_cloak() const;
    [[nodiscard]] uint32_t player_guild_id() const;
    [[nodiscard]] uint32_t player_guild_rank() const;
    [[nodiscard]] std::optional<uint32_t> player_bytes() const;
    [[nodiscard]] std::optional<uint8_t> player_skin() const;
    [[nodiscard]] std::optional<uint8_t> player_face() const;
    [[nodiscard]] std::optional<uint8_t> player_hair_style() const;
    [[nodiscard]] std::optional<uint8_t> player_hair_color() const;
    [[nodiscard]] std::optional<uint32_t> player_bytes_2() const;
    [[nodiscard]] std::optional<uint8_t> player_facial_hair() const;
    [[nodiscard]] std::optional<uint8_t> player_bank_bag_slots_purchased() const;
    [[nodiscard]] std::optional<uint8_t> player_rest_state() const;
    [[nodiscard]] std::optional<uint8_t> player_drunk_byte() const;
    [[nodiscard]] std::optional<uint8_t> player_pvp_medal() const;
    [[nodiscard]] std::optional<uint8_t> player_pvp_rank() const;
    [[nodiscard]] uint32_t player_duel_team() const;
    // The optional covers the slot as a whole; QuestLogSlot has no way to mark a single member as
    // missing.
    [[nodiscard]] std::optional<QuestLogSlot> player_quest_log(uint8_t q) const;
    [[nodiscard]] std::optional<uint32_t> player_visible_item_entry(uint8_t s) const;
    // Both parameters are uint8_t, so passing the enchant before the slot compiles and asks for a
    // different field.
    [[nodiscard]] std::optional<uint32_t> player_visible_item_enchant(uint8_t s, uint8_t e) const;
    [[nodiscard]] uint16_t player_visible_item_properties(uint8_t s) const;
    // `s` is a slot number within this group, as in the slot accessors that follow. It can't be a
    // field index, since a uint8_t stops at 255 and the player layout runs to field 1281.
    [[nodiscard]] std::optional<uint64_t> player_inv_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_pack_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_bank_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_bank_bag_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_buyback_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_keyring_slot(uint8_t s) const;
    [[nodiscard]] std::optional<uint64_t> player_farsight() const;
    [[nodiscard]] uint64_t player_combo_target() const;
    [[nodiscard]] std::optional<uint32_t> player_xp() const;
    [[nodiscard]] std::optional<uint32_t> player_next_level_xp() const;
    [[nodiscard]] std::optional<PlayerSkillSlot> player_skill(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> player_talent_points() const;
    [[nodiscard]] std::optional<uint32_t> player_free_professions() const;
    [[nodiscard]] uint32_t player_track_creatures() const;
    [[nodiscard]] uint32_t player_track_resources() const;
    [[nodiscard]] std::optional<float> player_block_percentage() const;
    [[nodiscard]] std::optional<float> player_dodge_percentage() const;
    [[nodiscard]] std::optional<float> player_parry_percentage() const;
    [[nodiscard]] std::optional<float> player_crit_percentage() const;
    [[nodiscard]] uint32_t player_explored_zone_slot(uint16_t w) const;
    [[nodiscard]] std::optional<uint32_t> player_rest_state_experience() const;
    [[nodiscard]] std::optional<uint32_t> player_money() const;
    [[nodiscard]] std::optional<uint32_t> player_posstat(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> player_negstat(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> player_resistance_buff_pos(uint8_t r) const;
    [[nodiscard]] std::optional<uint32_t> player_resistance_buff_neg(uint8_t r) const;
    [[nodiscard]] std::optional<uint32_t> player_mod_damage_done_pos(uint8_t r) const;
    [[nodiscard]] std::optional<uint32_t> player_mod_damage_done_neg(uint8_t r) const;
    [[nodiscard]] std::optional<float> player_mod_damage_done_pct(uint8_t r) const;
    [[nodiscard]] bool player_track_stealthed() const;
    [[nodiscard]] bool player_release_timer_running() const;
    [[nodiscard]] std::optional<uint8_t> player_combo_points() const;
    [[nodiscard]] std::optional<uint8_t> player_action_bar_toggles() const;
    [[nodiscard]] std::optional<uint8_t> player_honor_rank() const;
    [[nodiscard]] std::optional<uint32_t> player_ammo_id() const;
    [[nodiscard]] std::optional<uint32_t> player_self_res_spell() const;
    [[nodiscard]] std::optional<uint32_t> player_buyback_price(uint8_t s) const;
    [[nodiscard]] std::optional<uint32_t> player_buyback_timestamp(uint8_t s) const;
    // The two counts share one optional, here and in the three accessors below, so a caller gets
    // both or neither.
    [[nodiscard]] std::optional<std::pair<uint16_t, uint16_t>> player_session_kills() const;
    [[nodiscard]] std::optional<std::pair<uint16_t, uint16_t>> player_yesterday_kills() const;
    [[nodiscard]] std::optional<std::pair<uint16_t, uint16_t>> player_last_week_kills() const;
    [[nodiscard]] std::optional<std::pair<uint16_t, uint16_t>> player_this_week_kills() const;
    [[nodiscard]] std::optional<uint32_t> player_this_week_contribution() const;
    [[nodiscard]] std::optional<uint32_t> player_lifetime_honorable_kills() const;
    [[nodiscard]] std::optional<uint32_t> player_lifetime_dishonorable_kills() const;
    [[nodiscard]] std::optional<uint32_t> player_yesterday_contribution() const;
    [[nodiscard]] std::optional<uint32_t> player_last_week_contribution() const;
    [[nodiscard]] std::optional<uint32_t> player_last_week_rank() const;
    [[nodiscard]] std::optional<uint8_t> player_honor_rank_bar() const;
    [[nodiscard]] std::optional<uint32_t> player_watched_faction() const;

    // Game object.
    [[nodiscard]] std::optional<uint64_t> gameobject_created_by() const;
    [[nodiscard]] std::optional<uint32_t> gameobject_displayid() const;
    [[nodiscard]] uint32_t gameobject_flags() const;
    // Present or absent as a unit: a caller never gets a Quad flagged as partly filled.
    [[nodiscard]] std::optional<Quad> gameobject_rotation() const;
    [[nodiscard]] std::optional<uint32_t> gameobject_state() const;
    [[nodiscard]] std::optional<Quad> gameobject_position() const;  // x, y, z, facing (w)
    [[nodiscard]] uint32_t gameobject_dynamic_flags() const;
    [[nodiscard]] uint32_t gameobject_faction() const;
    [[nodiscard]] uint32_t gameobject_type_id() const;
    [[nodiscard]] uint32_t gameobject_level() const;

    // Dynamic object.
    [[nodiscard]] std::optional<uint64_t> dynamicobject_caster() const;
    [[nodiscard]] std::optional<uint32_t> dynamicobject_bytes() const;
    [[nodiscard]] std::optional<uint32_t> dynamicobject_spell_id() const;
    [[nodiscard]] std::optional<float> dynamicobject_radius() const;
    [[nodiscard]] std::optional<Quad> dynamicobject_position() const;

    // Corpse.
    [[nodiscard]] std::optional<uint64_t> corpse_owner() const;
    [[nodiscard]] std::optional<uint32_t> corpse_display_id() const;
    // Field 13 + s; the corpse's own item slots are 0..18.
    [[nodiscard]] std::optional<std::pair<uint32_t, uint8_t>> corpse_item(uint8_t s) const;
    // Seven bytes are more than one 32-bit field can carry, so this single optional answers for
    // more than one field.
    [[nodiscard]] std::optional<std::array<uint8_t, 7>> corpse_look() const;
    [[nodiscard]] uint8_t corpse_race() const;
    [[nodiscard]] uint32_t corpse_guild() const;
    [[nodiscard]] uint32_t corpse_flags() const;
    // Being optional, this can tell a missing value from flags of 0, which the plain number from
    // `corpse_flags` can't.
    [[nodiscard]] std::optional<uint32_t> corpse_flags_present() const;
    [[nodiscard]] bool corpse_is_bones() const;
    [[nodiscard]] bool corpse_hides_helm() const;
    [[nodiscard]] bool corpse_hides_cloak() const;
    [[nodiscard]] bool corpse_pvp_insignia() const;
    [[nodiscard]] bool corpse_lootable() const;

    // Compares the storage itself, including `block_len` and `refused`. Two objects with the same
    // fields can differ if one has extra mask words of 0 at the end, and a sent 0 differs from an
    // unsent field.
    bool operator==(const ObjectFields&) const = default;
};

}  // namespace quarnel_protocol::messages::update_object::fields
