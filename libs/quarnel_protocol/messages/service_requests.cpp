/*
 * Builds the bodies of client service messages by chaining writes on a Body and taking the bytes
 * at the end. The functions share no state, and the order of the chained calls is the order on the
 * wire. Those that carry free text check it first and return a BodyResult, which holds either the
 * bytes or the error; the others return plain Bytes. The number given to Body equals the bytes the
 * chain writes, so it has to change together with the fields.
 */
#include "quarnel_protocol/messages/service_requests.hpp"

namespace quarnel_protocol::messages {

using body::Body;
using body::text_ok;

namespace stable {
Bytes stable_pet(uint64_t stable_master) { return Body(8).u64(stable_master).take(); }
Bytes unstable_pet(uint64_t stable_master, uint32_t pet_number) {
    return Body(12).u64(stable_master).u32(pet_number).take();
}
}  // namespace stable

namespace summon {
Bytes summon_response(uint64_t summoner) { return Body(8).u64(summoner).take(); }
}  // namespace summon

namespace tabard {
Bytes save_guild_emblem(uint64_t designer, const EmblemDesign& d) {
    // One GUID and five u32 values: 8 + 5 * 4 = 28.
    return Body(28)
        .u64(designer)
        .u32(d.emblem_style)
        .u32(d.emblem_color)
        .u32(d.border_style)
        .u32(d.border_color)
        .u32(d.background_color)
        .take();
}
}  // namespace tabard

namespace vendor {
Bytes repair_item(uint64_t vendor, uint64_t item) { return Body(16).u64(vendor).u64(item).take(); }
Bytes buyback_item(uint64_t vendor, uint32_t buyback_slot) { return Body(12).u64(vendor).u32(buyback_slot).take(); }
Bytes buy_item_in_slot(uint64_t vendor, uint32_t entry, uint64_t bag, uint8_t slot, uint8_t count) {
    // The bag is a full GUID here, not a bag index: 8 + 4 + 8 + 1 + 1 = 22.
    return Body(22).u64(vendor).u32(entry).u64(bag).u8(slot).u8(count).take();
}
Bytes buy_item(uint64_t vendor, uint32_t entry, uint8_t count) {
    return Body(14).u64(vendor).u32(entry).u8(count).u8(0).take();
}
Bytes sell_item(uint64_t vendor, uint64_t item, uint8_t count) {
    return Body(17).u64(vendor).u64(item).u8(count).take();
}
}  // namespace vendor

namespace auction {
Bytes auction_hello(uint64_t auctioneer) { return Body(8).u64(auctioneer).take(); }
Bytes auction_place_bid(uint64_t auctioneer, uint32_t auction_id, uint32_t price) {
    return Body(16).u64(auctioneer).u32(auction_id).u32(price).take();
}
Bytes auction_sell_item(uint64_t auctioneer, uint64_t item, uint32_t starting_bid, uint32_t buyout,
                        uint32_t duration_minutes) {
    return Body(28).u64(auctioneer).u64(item).u32(starting_bid).u32(buyout).u32(duration_minutes).take();
}
BodyResult auction_list_items(const AuctionBrowse& a) {
    // Checked before a Body exists, so a refused filter yields the error and no bytes.
    if (auto ok = text_ok("auction name filter", a.searched_name); !ok) return std::unexpected(std::move(ok.error()));
    // The 32 covers the fixed fields and the text's terminator: 8 + 4 + 1 + 2 + 16 + 1.
    Body b(32 + a.searched_name.size());
    b.u64(a.auctioneer).u32(a.list_from).text(a.searched_name).u8(a.level_min).u8(a.level_max);
    return b.u32(a.slot_id).u32(a.main_category).u32(a.sub_category).u32(a.quality).u8(a.usable).take();
}
Bytes auction_remove_item(uint64_t auctioneer, uint32_t auction_id) {
    return Body(12).u64(auctioneer).u32(auction_id).take();
}
Bytes auction_list_bidder_items(uint64_t auctioneer, uint32_t list_from, std::span<const uint32_t> auction_ids) {
    // An empty span still sends the count, as 0, in a body of 16 bytes; three ids make 28.
    Body b(16 + 4 * auction_ids.size());
    b.u64(auctioneer).u32(list_from).u32(uint32_t(auction_ids.size()));
    for (uint32_t id : auction_ids) b.u32(id);
    return b.take();
}
}  // namespace auction

namespace trainer {
Bytes trainer_buy_spell(uint64_t trainer, uint32_t spell_id) { return Body(12).u64(trainer).u32(spell_id).take(); }
}  // namespace trainer

namespace petition {
BodyResult petition_buy(uint64_t vendor, std::string_view name) {
    if (auto ok = text_ok("charter name", name); !ok) return std::unexpected(std::move(ok.error()));
    // Up to the run of 40 zeros it is 8 + 4 + 8 + 1 + 40 = 61, where the 1 ends the name; the last
    // line adds 2 + 1 + 4 + 4 = 11.
    Body b(72 + name.size());
    b.u64(vendor).u32(0).u64(0).text(name).zeros(40);
    return b.u16(0).u8(0).u32(0).u32(0).take();
}
Bytes petition_sign(uint64_t petition, uint8_t value) { return Body(9).u64(petition).u8(value).take(); }
// The u32 id goes before the GUID here, the reverse of the GUID-first bodies around it.
Bytes petition_query(uint32_t petition_id, uint64_t petition) {
    return Body(12).u32(petition_id).u64(petition).take();
}
BodyResult petition_rename(uint64_t petition, std::string_view name) {
    if (auto ok = text_ok("charter name", name); !ok) return std::unexpected(std::move(ok.error()));
    return Body(9 + name.size()).u64(petition).text(name).take();
}
}  // namespace petition

namespace gm_ticket {
namespace {
constexpr std::string_view kReserved = "Reserved for future use";
}
BodyResult gm_ticket_create(uint8_t category, uint32_t map_id, const wire::Vector3d& position, std::string_view text) {
    if (auto ok = text_ok("ticket text", text); !ok) return std::unexpected(std::move(ok.error()));
    // The 18 is 1 + 4 + 12 for category, map and position, plus the terminator of the ticket text;
    // the last 1 ends the reserved text.
    Body b(18 + text.size() + kReserved.size() + 1);
    return b.u8(category).u32(map_id).vec3(position).text(text).text(kReserved).take();
}
BodyResult gm_ticket_updatetext(uint8_t category, std::string_view text) {
    if (auto ok = text_ok("ticket text", text); !ok) return std::unexpected(std::move(ok.error()));
    // An update carries neither map and position nor the reserved text; the 2 is the category and
    // the terminator.
    return Body(2 + text.size()).u8(category).text(text).take();
}
}  // namespace gm_ticket

}  // namespace quarnel_protocol::messages
