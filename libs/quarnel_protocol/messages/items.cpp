#include "quarnel_protocol/messages/items.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::items {

bool ItemInfo::is_consumable() const {
    if (inventory_type == 24 || inventory_type == 25) return true;
    for (const auto& s : spells)
        if (s.trigger == 0 && s.charges < 0) return true;
    return false;
}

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
    if (entry & 0x80000000u) {
        r.entry = entry & 0x7FFFFFFFu;
        return r;
    }
    r.entry = entry;
    ItemInfo& i = r.info.emplace();
    i.class_ = in.u32();
    i.subclass = in.u32();
    i.name = in.cstring();
    for (int n = 0; n < 3; ++n) (void)in.cstring();
    for (uint32_t* f : {&i.display_info_id, &i.quality, &i.flags, &i.buy_price, &i.sell_price, &i.inventory_type})
        *f = in.u32();
    i.allowable_class = in.i32();
    i.allowable_race = in.i32();
    for (uint32_t* f : {&i.item_level, &i.required_level, &i.required_skill, &i.required_skill_rank, &i.required_spell,
                        &i.required_honor_rank, &i.required_city_rank, &i.required_rep_faction, &i.required_rep_rank,
                        &i.max_count, &i.stackable, &i.container_slots})
        *f = in.u32();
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
    for (uint8_t n = 0; n < 5; ++n) {
        ItemSpellEntry s;
        s.index = n;
        s.spell_id = in.u32();
        s.trigger = in.u32();
        s.charges = in.i32();
        s.cooldown_ms = in.i32();
        s.category = in.u32();
        s.category_cooldown_ms = in.i32();
        if (n == 0) i.spell_charges_0 = s.charges;
        if (s.spell_id == 0) continue;
        if (s.trigger == 0 && !i.use_spell)
            i.use_spell = ItemUseSpell{s.spell_id, s.cooldown_ms, s.category, s.category_cooldown_ms};
        i.spells.push_back(s);
    }
    i.bonding = in.u32();
    i.description = in.cstring();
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
    if (in.ok() && r.error != 0) {
        if (r.error == 1) r.required_level = in.u32();
        r.item = in.u64();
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
    r.from_creature = in.u32() != 0;
    r.created = in.u32() != 0;
    r.show_in_chat = in.u32() != 0;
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
    r.slot = in.u32();
    r.duration = in.u32();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::items
