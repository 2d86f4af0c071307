/*
 * Builds the bodies of client messages for spells, items, quests, trade, combat, gossip and social
 * lists. Each function chains its values onto a Body in wire order and takes the finished bytes,
 * keeping no state between calls. Bodies with caller-supplied text return a BodyResult, because
 * the text is checked first and a refusal is passed back before anything is built. Casts and item
 * uses end in the same kind of target block: a 16-bit flag naming the target, then a packed GUID,
 * a point or nothing.
 */
#include "quarnel_protocol/messages/item_requests.hpp"

#include <algorithm>

namespace quarnel_protocol::messages {

using body::Body;
using body::text_ok;

namespace spells {
namespace {
// Every cast ending in a packed GUID fits 16 bytes (6 + 9).
Bytes cast_at_guid(uint32_t spell_id, uint16_t flags, uint64_t guid) {
    return Body(16).u32(spell_id).u16(flags).packed_guid(guid).take();
}
}  // namespace

Bytes cast_spell(uint32_t spell_id, std::optional<uint64_t> target) {
    // Without a target the body is 4 + 2 = 6 bytes and ends after the flags. A target holding the
    // value 0 is still a target and gets the unit flag and a packed GUID.
    if (!target) return Body(6).u32(spell_id).u16(kTargetNone).take();
    return cast_at_guid(spell_id, kTargetUnit, *target);
}
Bytes cancel_aura(uint32_t spell_id) { return Body(4).u32(spell_id).take(); }
Bytes cast_spell_item(uint32_t spell_id, uint64_t item) { return cast_at_guid(spell_id, kTargetItem, item); }
Bytes cast_spell_corpse(uint32_t spell_id, CorpseTarget kind, uint64_t corpse) {
    // Any kind other than Enemy is sent with the ally flag.
    return cast_at_guid(spell_id, kind == CorpseTarget::Enemy ? kTargetCorpseEnemy : kTargetCorpseAlly, corpse);
}
Bytes cast_spell_at_dest(uint32_t spell_id, const Vector3d& point) {
    // The size is 4 for the spell, 2 for the flags and 12 for the three coordinates.
    return Body(18).u32(spell_id).u16(kTargetDest).vec3(point).take();
}
Bytes cast_spell_at_source(uint32_t spell_id, const Vector3d& point) {
    return Body(18).u32(spell_id).u16(kTargetSource).vec3(point).take();
}
Bytes cast_spell_gameobject(uint32_t spell_id, uint64_t object) {
    return cast_at_guid(spell_id, kTargetObject, object);
}
}  // namespace spells

namespace items {
Bytes item_query(uint32_t entry, uint64_t guid) { return Body(12).u32(entry).u64(guid).take(); }
Bytes split_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag, uint8_t destination_slot,
                 uint8_t count) {
    // The source pair comes before the destination pair, the reverse of swap_item. As all
    // arguments are uint8_t, a mix-up compiles unnoticed.
    return Body(5).u8(source_bag).u8(source_slot).u8(destination_bag).u8(destination_slot).u8(count).take();
}
Bytes destroy_item(uint8_t bag, uint8_t slot, uint8_t count) {
    return Body(6).u8(bag).u8(slot).u8(count).zeros(3).take();
}
Bytes swap_inv_item(uint8_t source_slot, uint8_t destination_slot) {
    return Body(2).u8(source_slot).u8(destination_slot).take();
}
Bytes auto_store_bag_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag) {
    return Body(3).u8(source_bag).u8(source_slot).u8(destination_bag).take();
}
Bytes use_item(uint8_t bag, uint8_t slot, uint8_t spell_index, const UseItemTarget& target) {
    using namespace spells;
    // The 5 covers bag, slot, spell index and the flags; a GUID or point in the target block comes
    // on top of it.
    Body b(5);
    b.u8(bag).u8(slot).u8(spell_index);
    // One overload for each alternative of UseItemTarget, so a new alternative without one fails
    // to compile at std::visit. The block holds a reference to the outer Body, so its output lands
    // right behind the three bytes already written.
    struct Block {
        Body& b;
        void operator()(const SelfImplicit&) const { b.u16(kTargetNone); }
        void operator()(const UnitTarget& t) const { b.u16(kTargetUnit).packed_guid(t.guid); }
        void operator()(const ObjectTarget& t) const { b.u16(kTargetObject).packed_guid(t.guid); }
        void operator()(const DestTarget& t) const { b.u16(kTargetDest).vec3(t.point); }
        void operator()(const ItemTarget& t) const { b.u16(kTargetItem).packed_guid(t.guid); }
        void operator()(const SourceTarget& t) const { b.u16(kTargetSource).vec3(t.point); }
        void operator()(const CorpseTargetOf& t) const {
            b.u16(t.kind == CorpseTarget::Enemy ? kTargetCorpseEnemy : kTargetCorpseAlly).packed_guid(t.guid);
        }
    };
    std::visit(Block{b}, target);
    return b.take();
}
Bytes swap_item(uint8_t destination_bag, uint8_t destination_slot, uint8_t source_bag, uint8_t source_slot) {
    // The destination pair goes first on the wire, as in the parameter list.
    return Body(4).u8(destination_bag).u8(destination_slot).u8(source_bag).u8(source_slot).take();
}
}  // namespace items

namespace quest::log {
Bytes quest_query(uint32_t quest_id) { return Body(4).u32(quest_id).take(); }
Bytes questlog_remove_quest(uint8_t log_slot) { return Body(1).u8(log_slot).take(); }
}  // namespace quest::log

namespace quest::giver {
// Can call guid_quest ahead of its definition because the header declares it.
Bytes questgiver_query_quest(uint64_t giver, uint32_t quest_id) { return guid_quest(giver, quest_id); }
Bytes guid_quest(uint64_t giver, uint32_t quest_id) { return Body(12).u64(giver).u32(quest_id).take(); }
Bytes questgiver_choose_reward(uint64_t giver, uint32_t quest_id, uint32_t reward) {
    return Body(16).u64(giver).u32(quest_id).u32(reward).take();
}
}  // namespace quest::giver

namespace trade {
// The body is a constant u32 of 1, not an empty one.
Bytes accept_trade() { return Body(4).u32(1).take(); }
}  // namespace trade

namespace attack {
Bytes attack_swing(uint64_t target) { return Body(8).u64(target).take(); }
}  // namespace attack

namespace gossip {
Bytes gossip_hello(uint64_t npc) { return Body(8).u64(npc).take(); }
// The text id precedes the NPC here, while gossip_select_option starts with the NPC.
Bytes npc_text_query(uint32_t text_id, uint64_t npc) { return Body(12).u32(text_id).u64(npc).take(); }
BodyResult gossip_select_option(uint64_t npc, uint32_t option, std::optional<std::string_view> code) {
    // No code and an empty code are different: an empty one still goes through text_ok and, if
    // accepted, adds its NUL to the body.
    if (code)
        if (auto ok = text_ok("gossip code", *code); !ok) return std::unexpected(std::move(ok.error()));
    Body b(12);
    b.u64(npc).u32(option);
    if (code) b.text(*code);
    return b.take();
}
}  // namespace gossip

namespace social {
// An error carries the label "player name" whatever the caller passes. The size has one byte more
// than the text for the NUL, so "Anna" makes 5 bytes.
BodyResult cstring_body(std::string_view text) {
    if (auto ok = text_ok("player name", text); !ok) return std::unexpected(std::move(ok.error()));
    return Body(text.size() + 1).text(text).take();
}
BodyResult add_friend(std::string_view name) { return cstring_body(name); }
BodyResult set_looking_for_group(const std::array<uint32_t, 3>& slots, std::string_view comment) {
    if (auto ok = text_ok("looking-for-group comment", comment); !ok) return std::unexpected(std::move(ok.error()));
    // The 13 is three u32 slots plus the NUL of the comment.
    return Body(13 + comment.size()).u32(slots[0]).u32(slots[1]).u32(slots[2]).text(comment).take();
}
BodyResult who(const WhoRequest& r) {
    if (auto ok = body::texts_ok({{"who player name", r.player_name}, {"who guild name", r.guild_name}}); !ok)
        return std::unexpected(std::move(ok.error()));
    // Extra zones and terms are dropped without an error. The counts written below are these
    // capped ones, so twelve zones go out as a count of 10 and ten ids, and count and list agree.
    const size_t zones = std::min(r.zones.size(), kWhoZones);
    const size_t terms = std::min(r.search_terms.size(), kWhoTerms);
    // Only the terms that will be sent are checked; a fifth term cannot make the request fail.
    for (size_t i = 0; i < terms; ++i)
        if (auto ok = text_ok("who search term", r.search_terms[i]); !ok) return std::unexpected(std::move(ok.error()));
    // Besides the two names, the fixed part takes 26 bytes: six u32 values, counts included, and
    // two NULs. Zones and terms add to that.
    Body b(r.player_name.size() + r.guild_name.size() + 32);
    b.u32(r.level_min).u32(r.level_max).text(r.player_name).text(r.guild_name).u32(r.race_mask).u32(r.class_mask);
    b.u32(uint32_t(zones));
    for (size_t i = 0; i < zones; ++i) b.u32(r.zones[i]);
    b.u32(uint32_t(terms));
    for (size_t i = 0; i < terms; ++i) b.text(r.search_terms[i]);
    return b.take();
}
}  // namespace social

}  // namespace quarnel_protocol::messages
