/*
 * Builds the bodies of client requests by chaining writes on a Body and handing over its bytes
 * with take(). The order of the chained calls is the order on the wire, so reordering them changes
 * the message. The number given to Body is the sum of the field widths: 17 in battlemaster_join is
 * 8 + 4 + 4 + 1. The functions share no state, and only pet_rename can return an error.
 */
#include "quarnel_protocol/messages/play_requests.hpp"

namespace quarnel_protocol::messages {

using body::Body;

namespace action_bar {
Bytes set_action_button(uint8_t button, uint32_t packed_action) { return Body(5).u8(button).u32(packed_action).take(); }
Bytes set_actionbar_toggles(uint8_t toggles) { return Body(1).u8(toggles).take(); }
}  // namespace action_bar

namespace gameobject {
Bytes gameobj_use(uint64_t guid) { return Body(8).u64(guid).take(); }
// The entry goes ahead of the GUID here, whereas the pet bodies below start with the GUID.
Bytes gameobject_query(uint32_t entry, uint64_t guid) { return Body(12).u32(entry).u64(guid).take(); }
}  // namespace gameobject

namespace page_text {
Bytes page_text_query(uint32_t page_id, uint64_t guid) { return Body(12).u32(page_id).u64(guid).take(); }
}  // namespace page_text

namespace reputation {
Bytes set_faction_at_war(uint32_t list_id, bool at_war) { return Body(5).u32(list_id).flag(at_war).take(); }
// The id is signed here, unlike in set_faction_at_war, so a negative value can be sent.
Bytes set_watched_faction(int32_t list_id) { return Body(4).i32(list_id).take(); }
}  // namespace reputation

namespace battlefield {
Bytes battlefield_join(uint32_t map_id, uint32_t instance_id, bool as_group) {
    return Body(9).u32(map_id).u32(instance_id).flag(as_group).take();
}
Bytes battlefield_list(uint32_t map_id) { return Body(4).u32(map_id).take(); }
Bytes battlefield_port(uint32_t map_id, bool accept) { return Body(5).u32(map_id).flag(accept).take(); }
Bytes battlemaster_join(uint64_t battlemaster, uint32_t map_id, uint32_t instance_id, bool as_group) {
    return Body(17).u64(battlemaster).u32(map_id).u32(instance_id).flag(as_group).take();
}
}  // namespace battlefield

namespace progression {
Bytes learn_talent(uint32_t talent_id, uint32_t rank) { return Body(8).u32(talent_id).u32(rank).take(); }
Bytes talent_wipe_confirm(uint64_t trainer) { return Body(8).u64(trainer).take(); }
}  // namespace progression

namespace area_trigger {
Bytes area_trigger(uint32_t trigger_id) { return Body(4).u32(trigger_id).take(); }
}  // namespace area_trigger

namespace meeting_stone {
Bytes meeting_stone_join(uint64_t stone) { return Body(8).u64(stone).take(); }
}  // namespace meeting_stone

namespace pet {
Bytes pet_action(uint64_t pet, uint32_t packed_action, uint64_t target) {
    return Body(20).u64(pet).u32(packed_action).u64(target).take();
}
// The name is checked before anything is written, so a refused name gives the error of text_ok and
// no partial body. The size is 8 for the GUID, the name's own bytes and one more.
BodyResult pet_rename(uint64_t pet, std::string_view name) {
    if (auto ok = body::text_ok("pet name", name); !ok) return std::unexpected(std::move(ok.error()));
    return Body(9 + name.size()).u64(pet).text(name).take();
}
// Pairs are written in the order given, with duplicates kept. Two pairs make 8 + 2 * 8 = 24 bytes;
// an empty span leaves just the 8-byte GUID.
Bytes pet_set_action(uint64_t pet, std::span<const std::pair<uint32_t, uint32_t>> entries) {
    Body b(8 + 8 * entries.size());
    b.u64(pet);
    for (const auto& [slot, action] : entries) b.u32(slot).u32(action);
    return b.take();
}
Bytes pet_cancel_aura(uint64_t pet, uint32_t spell_id) { return Body(12).u64(pet).u32(spell_id).take(); }
Bytes pet_spell_autocast(uint64_t pet, uint32_t spell_id, bool enabled) {
    return Body(13).u64(pet).u32(spell_id).flag(enabled).take();
}
}  // namespace pet

namespace pvp {
Bytes inspect_honor_stats(uint64_t player) { return Body(8).u64(player).take(); }
}  // namespace pvp

}  // namespace quarnel_protocol::messages
