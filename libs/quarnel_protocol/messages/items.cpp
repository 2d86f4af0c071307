/*
 * Reads item messages from the wire into structs, and prints an item template as text for
 * debugging. The readers pull fields through a BodyReader in wire order; the template reader also
 * drops empty stat, damage and spell entries, while keeping some values of the first entry apart.
 * The two ItemInfo queries work on the filtered spell list and rely on the wire index stored in
 * its entries. Printing goes through the overloads of put, which call each other by way of
 * PutMember for nested values.
 */
#include "quarnel_protocol/messages/items.hpp"

#include <fmt/format.h>

#include <iterator>

#include "engine/core/log.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_bytes/debug_form.hpp"
#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::items {

namespace {

// These declarations must stay ahead of PutMember. Its template calls put with types such as float
// and std::string, for which argument-dependent lookup finds nothing in this namespace, so only
// overloads declared before it are seen.
void put(std::string& o, float v);
void put(std::string& o, const std::string& v);
template <class T>
    requires std::is_integral_v<T>
void put(std::string& o, T v);
void put(std::string& o, const ItemDamage& v);
void put(std::string& o, const ItemSpellEntry& v);
void put(std::string& o, const ItemUseSpell& v);
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v);
template <class T>
void put(std::string& o, const std::vector<T>& v);
template <class T, size_t N>
void put(std::string& o, const std::array<T, N>& v);
template <class T>
void put(std::string& o, const std::optional<T>& v);

// Members are written by this file's own forms of their values.
struct PutMember {
    // An overload set cannot be passed as an argument, so this object stands in for it and the
    // overload is picked by the type of v.
    template <class T>
    void operator()(std::string& o, const T& v) const {
        put(o, v);
    }
};
// Writes "Name { a: 1, b: 2 }": the name, then each member as it is added.
using Record = quarnel_bytes::debug_form::Record<PutMember>;

void put(std::string& o, float v) { o += quarnel_bytes::debug_float(v); }
void put(std::string& o, const std::string& v) { o += engine::log::quoted(v); }
template <class T>
    requires std::is_integral_v<T>
void put(std::string& o, T v) {
    // A uint8_t such as the spell index comes out as a number, since fmt treats char, not unsigned
    // char, as a character.
    fmt::format_to(std::back_inserter(o), "{}", v);
}
void put(std::string& o, const ItemDamage& v) {
    Record(o, "ItemDamage").field("min", v.min).field("max", v.max).field("school", v.school);
}
void put(std::string& o, const ItemSpellEntry& v) {
    Record(o, "ItemSpellEntry")
        .field("index", v.index)
        .field("spell_id", v.spell_id)
        .field("trigger", v.trigger)
        .field("charges", v.charges)
        .field("cooldown_ms", v.cooldown_ms)
        .field("category", v.category)
        .field("category_cooldown_ms", v.category_cooldown_ms);
}
void put(std::string& o, const ItemUseSpell& v) {
    Record(o, "ItemUseSpell")
        .field("spell_id", v.spell_id)
        .field("cooldown_ms", v.cooldown_ms)
        .field("category", v.category)
        .field("category_cooldown_ms", v.category_cooldown_ms);
}
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v) {
    quarnel_bytes::debug_form::pair(o, v, PutMember{});
}
template <class T>
void put(std::string& o, const std::vector<T>& v) {
    quarnel_bytes::debug_form::list(o, v, PutMember{});
}
template <class T, size_t N>
void put(std::string& o, const std::array<T, N>& v) {
    quarnel_bytes::debug_form::list(o, v, PutMember{});
}
template <class T>
void put(std::string& o, const std::optional<T>& v) {
    quarnel_bytes::debug_form::optional(o, v, PutMember{});
}

}  // namespace

// The labels are plain strings tied to the members by hand: a member added to ItemInfo does not
// show up until it gets a line here, at its place in the declaration order. The label "class"
// stands for class_, as the bare word is a C++ keyword.
std::string debug_form(const ItemInfo& i) {
    std::string o;
    Record(o, "ItemInfo")
        .field("class", i.class_)
        .field("subclass", i.subclass)
        .field("name", i.name)
        .field("display_info_id", i.display_info_id)
        .field("quality", i.quality)
        .field("flags", i.flags)
        .field("buy_price", i.buy_price)
        .field("sell_price", i.sell_price)
        .field("inventory_type", i.inventory_type)
        .field("allowable_class", i.allowable_class)
        .field("allowable_race", i.allowable_race)
        .field("item_level", i.item_level)
        .field("required_level", i.required_level)
        .field("required_skill", i.required_skill)
        .field("required_skill_rank", i.required_skill_rank)
        .field("required_spell", i.required_spell)
        .field("required_honor_rank", i.required_honor_rank)
        .field("required_city_rank", i.required_city_rank)
        .field("required_rep_faction", i.required_rep_faction)
        .field("required_rep_rank", i.required_rep_rank)
        .field("max_count", i.max_count)
        .field("stackable", i.stackable)
        .field("container_slots", i.container_slots)
        .field("stats", i.stats)
        .field("damages", i.damages)
        .field("dmg_min", i.dmg_min)
        .field("dmg_max", i.dmg_max)
        .field("dmg_type", i.dmg_type)
        .field("armor", i.armor)
        .field("resistances", i.resistances)
        .field("delay_ms", i.delay_ms)
        .field("ammo_type", i.ammo_type)
        .field("ranged_mod_range", i.ranged_mod_range)
        .field("spells", i.spells)
        .field("spell_charges_0", i.spell_charges_0)
        .field("use_spell", i.use_spell)
        .field("bonding", i.bonding)
        .field("description", i.description)
        .field("page_text", i.page_text)
        .field("language_id", i.language_id)
        .field("page_material", i.page_material)
        .field("start_quest", i.start_quest)
        .field("lock_id", i.lock_id)
        .field("material", i.material)
        .field("sheath", i.sheath)
        .field("random_property", i.random_property)
        .field("block", i.block)
        .field("item_set", i.item_set)
        .field("max_durability", i.max_durability)
        .field("area", i.area)
        .field("map", i.map)
        .field("bag_family", i.bag_family);
    return o;
}

std::string debug_form(const std::optional<ItemInfo>& info) {
    // Dereferencing selects the ItemInfo overload, an exact match, so this does not call itself.
    return info ? fmt::format("Some({})", debug_form(*info)) : std::string("None");
}

bool ItemInfo::is_consumable() const {
    if (inventory_type == 24 || inventory_type == 25) return true;
    // Both conditions must hold for the same entry: trigger 0 with charges -1 counts, trigger 0
    // with charges 5 does not. Entries without a spell id were never stored by the reader, so
    // their charges play no part.
    for (const auto& s : spells)
        if (s.trigger == 0 && s.charges < 0) return true;
    return false;
}

// Returns the stored wire index, not the position in spells. If wire entry 0 is empty and entry 1
// is on use, spells[0] has index 1 and the result is 1. For an item filled by the reader this is
// the same entry that use_spell was copied from.
std::optional<uint8_t> ItemInfo::use_spell_index() const {
    for (const auto& s : spells)
        if (s.trigger == 0) return s.index;
    return std::nullopt;
}

ParseResult<ItemQueryResponse> read_item_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemQueryResponse r;
    const uint32_t entry = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The top bit marks an entry without a template: 0x80000005 gives entry 5 with info left
    // empty. Masking the bit off returns the number in the form it has in a normal answer.
    if (entry & 0x80000000u) {
        r.entry = entry & 0x7FFFFFFFu;
        return r;
    }
    r.entry = entry;
    // The template is created inside r and filled through this reference, so r must not be moved
    // before the last field is read.
    ItemInfo& i = r.info.emplace();
    i.class_ = in.u32();
    i.subclass = in.u32();
    i.name = in.cstring();
    // Three more strings follow the name. They are not kept, but must be read to reach the fields
    // behind them.
    for (int n = 0; n < 3; ++n) (void)in.cstring();
    for (uint32_t* f : {&i.display_info_id, &i.quality, &i.flags, &i.buy_price, &i.sell_price, &i.inventory_type})
        *f = in.u32();
    // These two are signed and so cannot join the uint32_t pointer lists before and after them.
    i.allowable_class = in.i32();
    i.allowable_race = in.i32();
    for (uint32_t* f : {&i.item_level, &i.required_level, &i.required_skill, &i.required_skill_rank, &i.required_spell,
                        &i.required_honor_rank, &i.required_city_rank, &i.required_rep_faction, &i.required_rep_rank,
                        &i.max_count, &i.stackable, &i.container_slots})
        *f = in.u32();
    // All ten pairs are on the wire, used or not. Only a pair of two zeros is dropped: (7, 0) and
    // (0, 5) both stay. A position in stats is therefore not the wire position.
    for (int n = 0; n < 10; ++n) {
        const uint32_t type = in.u32();
        const int32_t value = in.i32();
        if (type != 0 || value != 0) i.stats.emplace_back(type, value);
    }
    for (int n = 0; n < 5; ++n) {
        ItemDamage d;
        d.min = in.f32();
        d.max = in.f32();
        d.school = in.u32();
        // The first entry is copied before the filter below, so dmg_min, dmg_max and dmg_type are
        // set even when its maximum is 0 and it never reaches damages.
        if (n == 0) {
            i.dmg_min = d.min;
            i.dmg_max = d.max;
            i.dmg_type = d.school;
        }
        if (d.max > 0.0f) i.damages.push_back(d);
    }
    i.armor = in.u32();
    for (auto& v : i.resistances) v = in.i32();
    i.delay_ms = in.u32();
    i.ammo_type = in.u32();
    i.ranged_mod_range = in.f32();
    // All five entries are read in full. The index is recorded first because skipping entries
    // shifts their positions in spells.
    for (uint8_t n = 0; n < 5; ++n) {
        ItemSpellEntry s;
        s.index = n;
        s.spell_id = in.u32();
        s.trigger = in.u32();
        s.charges = in.i32();
        s.cooldown_ms = in.i32();
        s.category = in.u32();
        s.category_cooldown_ms = in.i32();
        // Must come before the skip, so that the charges of the first entry are kept even if it
        // has no spell.
        if (n == 0) i.spell_charges_0 = s.charges;
        // The skip comes only after all six fields are consumed; leaving earlier would start the
        // next entry in the middle of this one.
        if (s.spell_id == 0) continue;
        // The test for an empty use_spell makes the first on-use entry win over later ones.
        if (s.trigger == 0 && !i.use_spell)
            i.use_spell = ItemUseSpell{s.spell_id, s.cooldown_ms, s.category, s.category_cooldown_ms};
        i.spells.push_back(s);
    }
    i.bonding = in.u32();
    i.description = in.cstring();
    // These follow the description in this exact order; a new field belongs at its wire position,
    // not at the end.
    for (uint32_t* f : {&i.page_text, &i.language_id, &i.page_material, &i.start_quest, &i.lock_id, &i.material,
                        &i.sheath, &i.random_property, &i.block, &i.item_set, &i.max_durability, &i.area, &i.map,
                        &i.bag_family})
        *f = in.u32();
    return finish(in, std::move(r));
}

ParseResult<InventoryChangeFailure> read_inventory_change_failure(wire::ReadCursor& c) {
    BodyReader in(c);
    InventoryChangeFailure r;
    r.error = in.u8();
    // Error 0 has nothing after its first byte, so no further reads may be made for it. A failed
    // read of that byte also goes straight to finish.
    if (in.ok() && r.error != 0) {
        // Only error 1 puts a level ahead of the item; for other codes required_level stays empty,
        // which differs from a level of 0.
        if (r.error == 1) r.required_level = in.u32();
        r.item = in.u64();
        // Steps over data between the item and bag_subclass that the struct does not hold.
        in.skip(8);
        r.bag_subclass = in.u8();
    }
    return finish(in, r);
}

ParseResult<Inspect> read_inspect(wire::ReadCursor& c) {
    BodyReader in(c);
    Inspect r{in.u64()};
    return finish(in, r);
}

ParseResult<ItemPushResult> read_item_push_result(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemPushResult r;
    r.player = in.u64();
    // Each of the three flags takes a whole u32, and any nonzero value counts as true.
    r.from_creature = in.u32() != 0;
    r.created = in.u32() != 0;
    r.show_in_chat = in.u32() != 0;
    // The bag slot is a single byte while the item slot after it is a u32; the whole body is 8 +
    // 12 + 1 + 20 = 41 bytes.
    r.bag_slot = in.u8();
    r.item_slot = in.u32();
    r.entry = in.u32();
    r.suffix_factor = in.u32();
    r.random_property = in.u32();
    r.count = in.u32();
    return finish(in, r);
}

ParseResult<ItemTime> read_item_time(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemTime r;
    r.item = in.u64();
    r.duration = in.u32();
    return finish(in, r);
}

ParseResult<ItemEnchantTime> read_item_enchant_time(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemEnchantTime r;
    r.item = in.u64();
    // The slot sits between the item and the duration, which makes this body four bytes longer
    // than that of read_item_time. The two readers are not interchangeable.
    r.slot = in.u32();
    r.duration = in.u32();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::items
