// The writer's action bar, game object, reputation, battleground, talent, flag, meeting-stone, own
// movement, pet and honour messages.
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/play_requests.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"
#include "quarnel_protocol/world/writer.hpp"

namespace quarnel_protocol::world::writer {

using namespace opcodes;
namespace m = messages;
using messages::movement::MovementInfo;

namespace {

// Builds the movement record used by the senders below that need more than position, orientation
// and flags. It adds no bits to flags when jump or transport is present, so callers must keep the
// flags and the optional parts in agreement themselves.
MovementInfo block(uint32_t flags, const Vector3d& position, float orientation, float pitch, uint32_t fall_time,
                   std::optional<JumpInfo> jump, std::optional<TransportPose> transport) {
    // The argument order differs from this function's own: flags goes last here and first there.
    // Flags and orientation convert to each other implicitly, so swapping them would compile and
    // corrupt both.
    MovementInfo b = movement::movement_info(position, orientation, flags);
    // These four assignments replace whatever movement_info put in the fields, so a caller's zero
    // or nullopt is a real value here, not a request for a default.
    b.pitch = pitch;
    b.fall_time = fall_time;
    b.jump = jump;
    b.transport = transport;
    return b;
}

}  // namespace

// The action arrives already packed into 32 bits and is passed on as it is, so the caller does the
// packing.
Result<void> WorldWriter::set_action_button(uint8_t button, uint32_t packed_action) {
    return send(CMSG_SET_ACTION_BUTTON, m::action_bar::set_action_button(button, packed_action));
}
Result<void> WorldWriter::set_actionbar_toggles(uint8_t toggles) {
    return send(CMSG_SET_ACTIONBAR_TOGGLES, m::action_bar::set_actionbar_toggles(toggles));
}
Result<void> WorldWriter::page_text_query(uint32_t page_id, uint64_t object) {
    return send(CMSG_PAGE_TEXT_QUERY, m::page_text::page_text_query(page_id, object));
}
Result<void> WorldWriter::set_faction_at_war(uint32_t list_id, bool at_war) {
    return send(CMSG_SET_FACTION_ATWAR, m::reputation::set_faction_at_war(list_id, at_war));
}
// The id is signed here, while the other two faction calls take an unsigned one. A negative value
// can therefore be passed, and changing the type to match its neighbours would lose that.
Result<void> WorldWriter::set_watched_faction(int32_t list_id) {
    return send(CMSG_SET_WATCHED_FACTION, m::reputation::set_watched_faction(list_id));
}
// The 5 is the 4-byte list id plus one byte for the flag.
Result<void> WorldWriter::set_faction_inactive(uint32_t list_id, bool inactive) {
    return send(CMSG_SET_FACTION_INACTIVE, messages::body::Body(5).u32(list_id).flag(inactive).take());
}

// Takes the same map, instance and group arguments as battlemaster_join but no battlemaster id,
// and uses a different opcode.
Result<void> WorldWriter::battlefield_join(uint32_t map_id, uint32_t instance_id, bool as_group) {
    return send(CMSG_BATTLEFIELD_JOIN, m::battlefield::battlefield_join(map_id, instance_id, as_group));
}
Result<void> WorldWriter::battlefield_list(uint32_t map_id) { return send_u32(CMSG_BATTLEFIELD_LIST, map_id); }
// One message covers both answers: accept decides which, and the map id says which battleground it
// is for.
Result<void> WorldWriter::battlefield_port(uint32_t map_id, bool accept) {
    return send(CMSG_BATTLEFIELD_PORT, m::battlefield::battlefield_port(map_id, accept));
}
Result<void> WorldWriter::battlemaster_join(uint64_t battlemaster, uint32_t map_id, uint32_t instance_id,
                                            bool as_group) {
    return send(CMSG_BATTLEMASTER_JOIN, m::battlefield::battlemaster_join(battlemaster, map_id, instance_id, as_group));
}
Result<void> WorldWriter::leave_battlefield(uint32_t map_id) { return send_u32(CMSG_LEAVE_BATTLEFIELD, map_id); }
Result<void> WorldWriter::battlefield_status() { return send_empty(CMSG_BATTLEFIELD_STATUS); }
// This request and the score request below consist of the opcode alone, so no map or player can be
// named in them.
Result<void> WorldWriter::request_battlefield_positions() { return send_empty(MSG_BATTLEGROUND_PLAYER_POSITIONS); }
Result<void> WorldWriter::request_battlefield_score_data() { return send_empty(MSG_PVP_LOG_DATA); }

// Both arguments are uint32_t, so talent id and rank can be exchanged without a compile error.
Result<void> WorldWriter::learn_talent(uint32_t talent_id, uint32_t rank) {
    return send(CMSG_LEARN_TALENT, m::progression::learn_talent(talent_id, rank));
}
Result<void> WorldWriter::talent_wipe_confirm(uint64_t trainer) { return send_guid(MSG_TALENT_WIPE_CONFIRM, trainer); }
Result<void> WorldWriter::area_trigger(uint32_t trigger_id) { return send_u32(CMSG_AREATRIGGER, trigger_id); }
Result<void> WorldWriter::toggle_pvp() { return send_empty(CMSG_TOGGLE_PVP); }
Result<void> WorldWriter::toggle_helm() { return send_empty(CMSG_TOGGLE_HELM); }
Result<void> WorldWriter::toggle_cloak() { return send_empty(CMSG_TOGGLE_CLOAK); }
Result<void> WorldWriter::meeting_stone_join(uint64_t stone) { return send_guid(CMSG_MEETINGSTONE_JOIN, stone); }
Result<void> WorldWriter::meeting_stone_leave() { return send_empty(CMSG_MEETINGSTONE_LEAVE); }
Result<void> WorldWriter::meeting_stone_status_query() { return send_empty(CMSG_MEETINGSTONE_INFO); }

// One method serves a family of movement messages that share a body: the caller supplies the
// opcode and the record is the same for all of them. Nothing here ties the opcode to the flags, so
// the two have to be chosen together.
Result<void> WorldWriter::send_movement(uint16_t opcode, uint32_t flags, const Vector3d& position, float orientation,
                                        float pitch, uint32_t fall_time, std::optional<JumpInfo> jump,
                                        std::optional<TransportPose> transport) {
    return send(opcode, m::client::movement(block(flags, position, orientation, pitch, fall_time, jump, transport)));
}
// The launch is a plain reference, not an optional, so the record in this reply always carries
// jump data. The transport part stays optional.
Result<void> WorldWriter::knock_back_ack(uint64_t mover, uint32_t counter, const JumpInfo& launch, uint32_t flags,
                                         const Pose& pose, std::optional<TransportPose> transport) {
    // The two zeros are pitch and fall time, in that order. Passing launch here turns it into a
    // filled optional inside block.
    const auto b = block(flags, pose.position, pose.orientation, 0, 0, launch, transport);
    return send(CMSG_MOVE_KNOCK_BACK_ACK, m::client::knock_back_ack(mover, counter, b));
}
// Goes straight to movement_info rather than block because it has only position, orientation and
// flags to give. Pitch, fall time, jump and transport stay as movement_info leaves them.
Result<void> WorldWriter::move_spline_done(uint32_t flags, const Vector3d& position, float orientation,
                                           uint32_t spline_id) {
    return send(CMSG_MOVE_SPLINE_DONE,
                m::client::move_spline_done(movement::movement_info(position, orientation, flags), spline_id));
}
Result<void> WorldWriter::move_time_skipped(uint64_t mover, uint32_t skipped_ms) {
    return send(CMSG_MOVE_TIME_SKIPPED, m::client::move_time_skipped(mover, skipped_ms));
}
// Assembles its body by hand: the mover's id as eight little-endian bytes, then the movement
// record written into the same vector. The order of the two writes sets the order on the wire.
Result<void> WorldWriter::move_not_active_mover(uint64_t mover, uint32_t flags, const Vector3d& position,
                                                float orientation, uint32_t fall_time) {
    std::vector<uint8_t> body;
    // This only sets aside room, the 8 being the mover id. A wrong figure would cost a
    // reallocation, not bytes, since the vector still grows as needed.
    body.reserve(8 + 28);
    wire::write_u64_le(body, mover);
    // Pitch is fixed at 0 and both optional parts are absent, so this message can't describe a
    // jump or a transport. A caller's flags should not claim either.
    block(flags, position, orientation, 0, fall_time, std::nullopt, std::nullopt).write(body);
    return send(CMSG_MOVE_NOT_ACTIVE_MOVER, body);
}
// Answers a speed change for any SpeedKind. The kind is used only to pick the opcode and isn't
// passed to the body builder, so a wrong kind yields a well-formed message under the wrong opcode.
Result<void> WorldWriter::force_speed_change_ack(SpeedKind kind, uint64_t mover, uint32_t counter, float speed,
                                                 uint32_t flags, const Vector3d& position, float orientation,
                                                 float pitch, uint32_t fall_time, std::optional<JumpInfo> jump,
                                                 std::optional<TransportPose> transport) {
    const auto b = block(flags, position, orientation, pitch, fall_time, jump, transport);
    // The builder wants the speed after the movement record, although this method takes it before
    // the record's parts.
    return send(speed_ack_opcode(kind), m::client::force_speed_ack(mover, counter, b, speed));
}
Result<void> WorldWriter::far_sight(bool engage) {
    // The cast is needed because the conditional gives an int that isn't a constant, and a braced
    // list refuses to narrow it to a byte. The result is exactly 1 or 0.
    const uint8_t body[1] = {uint8_t(engage ? 1 : 0)};
    return send(CMSG_FAR_SIGHT, body);
}

// As with set_action_button, the action is expected ready packed. The target id is always handed
// to the builder, whatever the action is.
Result<void> WorldWriter::pet_action(uint64_t pet, uint32_t packed_action, uint64_t target) {
    return send(CMSG_PET_ACTION, m::pet::pet_action(pet, packed_action, target));
}
// The name makes this builder's result go through send_built, while the pet calls with only
// numbers use send.
Result<void> WorldWriter::pet_rename(uint64_t pet, std::string_view name) {
    return send_built(CMSG_PET_RENAME, m::pet::pet_rename(pet, name));
}
Result<void> WorldWriter::pet_abandon(uint64_t pet) { return send_guid(CMSG_PET_ABANDON, pet); }
Result<void> WorldWriter::pet_unlearn(uint64_t pet) { return send_guid(CMSG_PET_UNLEARN, pet); }
// The span only borrows the caller's pairs, which must stay alive until the call returns. The
// number of entries isn't checked here, so an empty span goes to the builder as well.
Result<void> WorldWriter::pet_set_action(uint64_t pet, std::span<const std::pair<uint32_t, uint32_t>> entries) {
    return send(CMSG_PET_SET_ACTION, m::pet::pet_set_action(pet, entries));
}
Result<void> WorldWriter::pet_cancel_aura(uint64_t pet, uint32_t spell_id) {
    return send(CMSG_PET_CANCEL_AURA, m::pet::pet_cancel_aura(pet, spell_id));
}
Result<void> WorldWriter::pet_stop_attack(uint64_t pet) { return send_guid(CMSG_PET_STOP_ATTACK, pet); }
// Sends the wanted state, not a toggle, so the caller must know whether autocast should end up on
// or off.
Result<void> WorldWriter::pet_spell_autocast(uint64_t pet, uint32_t spell_id, bool enabled) {
    return send(CMSG_PET_SPELL_AUTOCAST, m::pet::pet_spell_autocast(pet, spell_id, enabled));
}
Result<void> WorldWriter::inspect_honor_stats(uint64_t player) { return send_guid(MSG_INSPECT_HONOR_STATS, player); }

}  // namespace quarnel_protocol::world::writer
