// Every client message the writer can send, checked by its opcode and body bytes, one table per
// family; the catalogue of the writer checked against the protocol's opcode names; the text and size
// refusals; and the session's own requests.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <set>

#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"
#include "quarnel_protocol/world/writer.hpp"
#include "quarnel_protocol/world/writer_table.hpp"

namespace quarnel_protocol::world::writer {
namespace {

using Bytes = std::vector<uint8_t>;

// A fixed key gives the two cipher halves of Harness the same start, so a header enciphered by one
// can be read by the other. The bytes run 1, 8, 15, 22 and so on, reduced modulo 256 by the cast.
// Neighbouring bytes always differ, so a cipher that steps through the key wrongly does not pass
// by luck.
quarnel_srp::SessionKey key() {
    quarnel_srp::SessionKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(7 * i + 1);
    return k;
}

// Takes every write whole: one write is one frame.
struct FrameSink final : transport::ByteWriter {
    // Not owned: it points at the frame list of the Harness, which has to outlive the writer that
    // holds this sink.
    std::vector<Bytes>* frames;
    explicit FrameSink(std::vector<Bytes>* f) : frames(f) {}
    // Copies the bytes, because the span is only borrowed for the length of the call. A header and
    // a body written in two calls would become two entries here, and the size check in
    // Harness::take would then fail.
    transport::IoResult<size_t> write(std::span<const uint8_t> bytes) override {
        frames->emplace_back(bytes.begin(), bytes.end());
        // Reports the whole span as accepted, so the writer meets neither a short write nor a
        // transport error in these tests.
        return bytes.size();
    }
};

// One frame after take has removed its six header bytes. The body is kept exactly as it was sent.
struct Sent {
    uint16_t opcode = 0;
    Bytes body;
};

// A writer over a sink, and the server's decipher of what it wrote.
struct Harness {
    // Declared before the writer because the sink inside the writer keeps this member's address.
    // Members are destroyed in reverse order, so the sink is gone before the list it points to.
    std::vector<Bytes> frames;
    // The last argument, 7, is the language the writer puts into a chat message when the caller
    // gives none. It shows up as "07000000" in the expected chat bodies.
    WorldWriter writer{std::make_unique<FrameSink>(&frames), EncrypterHalf(key()), 7};
    DecrypterHalf dec{key()};

    // Turns the collected frames into opcode and body pairs, in the order they were written. As an
    // example, gameobj_use(G) has an 8-byte body, so its frame is 14 bytes long and its deciphered
    // header reads 00 0c b1 00 00 00: size 12, opcode 0x0B1.
    std::vector<Sent> take() {
        std::vector<Sent> out;
        for (Bytes& f : frames) {
            // Anything under six bytes has no full header, and the indexing below would run past
            // its end. ADD_FAILURE is used because an ASSERT macro needs a function returning
            // void, and this one returns a vector.
            if (f.size() < 6) {
                ADD_FAILURE() << "short frame";
                continue;
            }
            // Deciphers in place, and only the header: the body travels in clear, which is why it
            // can be compared with the tables as it stands.
            dec.decrypt(std::span(f).first(6));
            // The size is big-endian while the opcode after it is little-endian, so the two are
            // put together in opposite byte orders.
            const size_t size = size_t(f[0]) << 8 | f[1];
            // The size field counts what follows it, that is the four opcode bytes and the body,
            // but not its own two bytes. An empty body therefore gives size 4 in a 6-byte frame.
            EXPECT_EQ(size, f.size() - 2) << "size field";
            // The opcode takes four bytes on the wire but Sent keeps sixteen bits, so the upper
            // two bytes have to be checked here before they are dropped.
            EXPECT_EQ(f[4] | f[5], 0) << "opcode high bytes";
            out.push_back({uint16_t(f[2] | f[3] << 8), Bytes(f.begin() + 6, f.end())});
        }
        // Emptying the list makes the next take return only later frames and keeps a header from
        // being deciphered a second time.
        frames.clear();
        return out;
    }
};

// Two lowercase digits for each byte and no separators. The expected strings are compared as text,
// so they must be written in lowercase too.
std::string hex(std::span<const uint8_t> b) {
    std::string s;
    for (uint8_t x : b) s += fmt::format("{:02x}", x);
    return s;
}
// Removes plain spaces and nothing else. The tables use them to set fields apart, and they also
// come in through macros such as PH.
std::string strip(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// Four different bytes, so a wrong byte order in the time field is visible: little-endian, this
// value is 44 33 22 11, the text of T.
constexpr uint32_t kTime = 0x11223344;
uint32_t fixed_time() { return kTime; }

// Pins the clock for the life of the object. The time source is shared by the whole process, so
// the destructor has to drop the pinned function; it also does so when an ASSERT leaves run early,
// and later tests are not left with a frozen time.
struct ClockPinned {
    ClockPinned() { movement::set_uptime_source(&fixed_time); }
    ~ClockPinned() { movement::set_uptime_source(nullptr); }
};

// Values whose bytes are easy to tell apart.
constexpr uint64_t G = 0x0807060504030201;   // 01 02 03 04 05 06 07 08
// Shares no byte with G, so two GUIDs written in the wrong order, or one written twice, give a
// different body.
constexpr uint64_t H = 0x1817161514131211;   // 11 12 13 14 15 16 17 18
// Macros rather than constants, because neighbouring string literals join at compile time: GH "01"
// is one literal of nine bytes in hex. GH and HH are G and H with the lowest byte first.
#define GH "0102030405060708"
#define HH "1112131415161718"
// Small whole numbers are exact as floats, so their bytes can be written by hand. 1.0f is
// 0x3F800000, which is 00 00 80 3f on the wire, and the three coordinates differ so that a swapped
// axis shows.
const Vector3d P{1.0f, 2.0f, 3.0f};
#define PH "0000803f 00000040 00004040"
// The wire form of kTime. It matches only while a ClockPinned object is alive, and run holds one
// for its whole table. BLOCK uses it as its second field: flags, time, three coordinates, facing
// and a last 32-bit field come to 28 bytes.
#define T "44332211"
// A plain movement block with flags F at P, facing 0.5, time T.
#define BLOCK(F) F T PH "0000003f" "00000000"

// One call and the frame it must produce. The two views point at string literals, so a Case can be
// copied and returned without owning any text.
struct Case {
    std::string_view method;
    uint16_t opcode;
    std::function<Result<void>(WorldWriter&)> call;
    std::string_view body;  // hex, spaces ignored
};
// The method name is turned into text for failure messages and for the catalogue test, while the
// call is pasted after "w." and is what really runs. Nothing ties the two together, so they have
// to be kept equal by hand. The lambda captures nothing, so a row can use only literals and names
// from namespace scope; calls that need a local array are made directly in the tests.
#define C(method, opcode, call, body) Case{#method, opcode, [](WorldWriter& w) { return w.call; }, body}

// Each case gets a new Harness, so both cipher halves start afresh and no case depends on the one
// before it. A refused call or a wrong frame count ends the table there, while a wrong opcode or
// body is reported and the next case still runs. An ASSERT returns only from this function, so the
// calling test carries on after it.
void run(const std::vector<Case>& cases) {
    ClockPinned clock;
    for (const Case& c : cases) {
        Harness h;
        auto r = c.call(h.writer);
        ASSERT_TRUE(r) << c.method << ": " << r.error().to_string();
        auto sent = h.take();
        // Guards the indexing below, and also demands that one call makes exactly one frame.
        ASSERT_EQ(sent.size(), 1u) << c.method;
        EXPECT_EQ(sent[0].opcode, c.opcode) << c.method;
        EXPECT_EQ(hex(sent[0].body), strip(c.body)) << c.method;
    }
}

// One table per family: (method, opcode, call, body).
std::vector<Case> action_bar_objects_reputation_battlegrounds_cases() {
    // These rows show the basic encodings: integers are little-endian, so 489 (0x1E9) becomes
    // e9010000, a bool is one byte, and -1 as a faction is ffffffff. The action button has its
    // slot as one byte, followed by the packed action as a 32-bit value.
    return {
            C(set_action_button, 0x128, set_action_button(3, 0x01000085), "03 85000001"),
            C(set_actionbar_toggles, 0x2BF, set_actionbar_toggles(0x0F), "0f"),
            C(gameobj_use, 0x0B1, gameobj_use(G), GH),
            C(page_text_query, 0x05A, page_text_query(9, G), "09000000" GH),
            C(gameobject_query, 0x05E, gameobject_query(9, G), "09000000" GH),
            C(set_faction_at_war, 0x125, set_faction_at_war(4, true), "04000000 01"),
            C(set_watched_faction, 0x318, set_watched_faction(-1), "ffffffff"),
            C(set_faction_inactive, 0x317, set_faction_inactive(4, false), "04000000 00"),
            C(battlefield_join, 0x23E, battlefield_join(489, 2, true), "e9010000 02000000 01"),
            C(battlefield_list, 0x23C, battlefield_list(489), "e9010000"),
            C(battlefield_port, 0x2D5, battlefield_port(489, true), "e9010000 01"),
            C(battlemaster_join, 0x2EE, battlemaster_join(G, 489, 2, false), GH "e9010000 02000000 00"),
            C(leave_battlefield, 0x2E1, leave_battlefield(489), "e9010000"),
            C(battlefield_status, 0x2D3, battlefield_status(), ""),
            C(request_battlefield_positions, 0x2E9, request_battlefield_positions(), ""),
            C(request_battlefield_score_data, 0x2E0, request_battlefield_score_data(), ""),
            C(learn_talent, 0x251, learn_talent(100, 2), "64000000 02000000"),
            C(talent_wipe_confirm, 0x2AA, talent_wipe_confirm(G), GH),
            C(area_trigger, 0x0B4, area_trigger(71), "47000000"),
            C(toggle_pvp, 0x253, toggle_pvp(), ""),
            C(toggle_helm, 0x2B9, toggle_helm(), ""),
            C(toggle_cloak, 0x2BA, toggle_cloak(), ""),
            C(meeting_stone_join, 0x292, meeting_stone_join(G), GH),
            C(meeting_stone_leave, 0x293, meeting_stone_leave(), ""),
            C(meeting_stone_status_query, 0x296, meeting_stone_status_query(), ""),
    };
}

// The acknowledgements start with the mover's GUID and a 32-bit counter, here 5, and most then
// carry a movement block. teleport_ack has only the time in place of the block. Optional parts
// follow the flags: 0x2000 in knock_back_ack appends the four jump floats. In
// force_speed_change_ack the new speed comes last, 4.5f being 0x40900000 and so 00009040.
std::vector<Case> own_movement_and_acknowledgements_cases() {
    return {
            C(teleport_ack, 0x0C7, teleport_ack(G, 5), GH "05000000" T),
            // rooting ends right after the block: its opcode carries the direction
            C(move_mode_ack, 0x0EB, move_mode_ack(G, 5, MoveMode::Root, false, 0, Pose{P, 0.5f}), GH "05000000" BLOCK("00000000")),
            C(send_movement, 0x0B5, send_movement(0x0B5, 1, P, 0.5f, 0, 0, std::nullopt, std::nullopt), BLOCK("01000000")),
            C(worldport_ack, 0x0DC, worldport_ack(), ""),
            C(knock_back_ack, 0x0F0, knock_back_ack(G, 5, JumpInfo{1.0f, 0.0f, 1.0f, 2.0f}, 0x2000, Pose{P, 0.5f}, std::nullopt),
              GH "05000000" BLOCK("00200000") "0000803f 00000000 0000803f 00000040"),
            C(move_spline_done, 0x2C9, move_spline_done(0, P, 0.5f, 12), BLOCK("00000000") "0c000000 0000803f"),
            C(set_active_mover, 0x26A, set_active_mover(G), GH),
            C(move_time_skipped, 0x2CE, move_time_skipped(G, 250), GH "fa000000"),
            C(move_not_active_mover, 0x2D1, move_not_active_mover(G, 0, P, 0.5f, 9),
              GH "00000000" T PH "0000003f 09000000"),
            C(force_speed_change_ack, 0x2DD,
              force_speed_change_ack(SpeedKind::SwimBack, G, 5, 4.5f, 0, P, 0.5f, 0, 0, std::nullopt, std::nullopt),
              GH "05000000" BLOCK("00000000") "00009040"),
            C(far_sight, 0x27A, far_sight(true), "01"),
    };
}

// The same methods again with other enum values, since the mode or kind picks the opcode. Root has
// one opcode for each direction and no trailing field; water walk, feather fall and hover have a
// single opcode and end with a 32-bit 1 or 0. The transport part is 24 bytes, a GUID and four
// floats, placed between the facing and the last field of the block. The pitch goes in the same
// place, and only when its flag is set.
std::vector<Case> own_movement_and_acknowledgements_2_cases() {
    return {
            C(move_mode_ack, 0x0E9, move_mode_ack(G, 1, MoveMode::Root, true, 0, Pose{P, 0.5f}), GH "01000000" BLOCK("00000000")),
            C(move_mode_ack, 0x2D0, move_mode_ack(G, 1, MoveMode::WaterWalk, true, 0, Pose{P, 0.5f}),
              GH "01000000" BLOCK("00000000") "01000000"),
            C(move_mode_ack, 0x2CF, move_mode_ack(G, 1, MoveMode::FeatherFall, false, 0, Pose{P, 0.5f}),
              GH "01000000" BLOCK("00000000") "00000000"),
            C(move_mode_ack, 0x0F6, move_mode_ack(G, 1, MoveMode::Hover, false, 0, Pose{P, 0.5f}),
              GH "01000000" BLOCK("00000000") "00000000"),
            // an on-transport flag with no transport part writes the part as zeros
            C(move_mode_ack, 0x0F6, move_mode_ack(G, 1, MoveMode::Hover, true, 0x02000000, Pose{P, 0.5f}),
              GH "01000000 00000002" T PH "0000003f" "0000000000000000 00000000 00000000 00000000 00000000" "00000000 01000000"),
            C(force_speed_change_ack, 0x2DB, force_speed_change_ack(SpeedKind::Walk, G, 1, 1.0f, 0, P, 0.5f, 0, 0, {}, {}),
              GH "01000000" BLOCK("00000000") "0000803f"),
            C(force_speed_change_ack, 0x0E3, force_speed_change_ack(SpeedKind::Run, G, 1, 1.0f, 0, P, 0.5f, 0, 0, {}, {}),
              GH "01000000" BLOCK("00000000") "0000803f"),
            C(force_speed_change_ack, 0x0E5, force_speed_change_ack(SpeedKind::RunBack, G, 1, 1.0f, 0, P, 0.5f, 0, 0, {}, {}),
              GH "01000000" BLOCK("00000000") "0000803f"),
            C(force_speed_change_ack, 0x0E7, force_speed_change_ack(SpeedKind::Swim, G, 1, 1.0f, 0, P, 0.5f, 0, 0, {}, {}),
              GH "01000000" BLOCK("00000000") "0000803f"),
            C(force_speed_change_ack, 0x2DF, force_speed_change_ack(SpeedKind::TurnRate, G, 1, 1.0f, 0, P, 0.5f, 0, 0, {}, {}),
              GH "01000000" BLOCK("00000000") "0000803f"),
            // pitch with the pitch flag
            C(send_movement, 0x0EE, send_movement(0x0EE, 0x00200000, P, 0.5f, 2.0f, 3, std::nullopt, std::nullopt),
              "00002000" T PH "0000003f 00000040 03000000"),
    };
}

// An empty name still costs its terminating NUL, so pet_rename gives the GUID and 00. An empty
// action list adds nothing at all, because pet_set_action writes no count.
std::vector<Case> pets_and_honour_cases() {
    return {
            C(pet_action, 0x175, pet_action(G, 0x07000002, H), GH "02000007" HH),
            C(pet_rename, 0x177, pet_rename(G, ""), GH "00"),
            C(pet_abandon, 0x176, pet_abandon(G), GH),
            C(pet_unlearn, 0x2F0, pet_unlearn(G), GH),
            C(pet_set_action, 0x174, pet_set_action(G, {}), GH),
            C(pet_cancel_aura, 0x26B, pet_cancel_aura(G, 7), GH "07000000"),
            C(pet_stop_attack, 0x2EA, pet_stop_attack(G), GH),
            C(pet_spell_autocast, 0x2F3, pet_spell_autocast(G, 7, true), GH "07000000 01"),
            C(inspect_honor_stats, 0x2D6, inspect_honor_stats(G), GH),
    };
}

// Three methods share opcode 0x095. send_message_chat writes type, language, target and text;
// send_addon_message puts ffffffff in the language field; send_chat uses type 0 and has no target,
// so its empty text leaves a single NUL after the two integers.
std::vector<Case> bank_chat_duels_loot_cases() {
    return {
            C(autobank_item, 0x283, autobank_item(255, 23), "ff17"),
            C(buy_bank_slot, 0x1B9, buy_bank_slot(G), GH),
            C(banker_activate, 0x1B7, banker_activate(G), GH),
            C(autostore_bank_item, 0x282, autostore_bank_item(5, 1), "0501"),
            C(text_emote, 0x104, text_emote(34, G), "22000000 00000000" GH),
            C(played_time, 0x1CC, played_time(), ""),
            C(random_roll, 0x1FB, random_roll(1, 100), "01000000 64000000"),
            C(chat_ignored, 0x225, chat_ignored(G), GH),
            C(send_message_chat, 0x095, send_message_chat(6, std::nullopt, std::nullopt, "hi"), "06000000 07000000 00 686900"),
            C(send_addon_message, 0x095, send_addon_message(1, "x"), "01000000 ffffffff 7800"),
            C(send_chat, 0x095, send_chat(""), "00000000 07000000 00"),
            C(duel_accepted, 0x16C, duel_accepted(G), GH),
            C(duel_cancelled, 0x16D, duel_cancelled(G), GH),
            C(loot, 0x15D, loot(G), GH),
            C(autostore_loot_item, 0x108, autostore_loot_item(2), "02"),
            C(loot_money, 0x15E, loot_money(), ""),
            C(loot_release, 0x15F, loot_release(G), GH),
            // the roll writes the slot as u32, the master give as u8
            C(loot_roll, 0x2A0, loot_roll(G, 3, 2), GH "03000000 02"),
            C(loot_master_give, 0x2A3, loot_master_give(G, 3, H), GH "03" HH),
    };
}

// Several mail calls have the same GUID and id layout, so the opcode check alone tells taking
// money from returning or deleting. mail_create_text_item and item_text_query end with a 32-bit
// zero that the caller does not pass. The express taxi call writes its node count even when the
// list is empty: 500 is f4010000, then 00000000.
std::vector<Case> mail_pose_taxi_death_cases() {
    return {
            C(get_mail_list, 0x23A, get_mail_list(G), GH),
            // empty texts: 44 bytes ending in nine zero bytes
            C(send_mail, 0x238, send_mail(G, "", "", "", 0, 0, 0, 0, 0), GH "000000" "00000000 00000000 0000000000000000 00000000 00000000" "0000000000000000 00"),
            C(mail_take_money, 0x245, mail_take_money(G, 5), GH "05000000"),
            C(mail_take_item, 0x246, mail_take_item(G, 5), GH "05000000"),
            C(mail_mark_as_read, 0x247, mail_mark_as_read(G, 5), GH "05000000"),
            C(mail_return_to_sender, 0x248, mail_return_to_sender(G, 5), GH "05000000"),
            C(mail_delete, 0x249, mail_delete(G, 5), GH "05000000"),
            C(mail_create_text_item, 0x24A, mail_create_text_item(G, 5), GH "05000000 00000000"),
            C(item_text_query, 0x243, item_text_query(8, 5), "08000000 05000000 00000000"),
            C(query_next_mail_time, 0x284, query_next_mail_time(), ""),
            C(set_sheathed, 0x1E0, set_sheathed(1), "01000000"),
            C(mount_special, 0x171, mount_special(), ""),
            C(stand_state_change, 0x101, stand_state_change(3), "03000000"),
            C(taxi_node_status_query, 0x1AA, taxi_node_status_query(G), GH),
            C(taxi_query_available_nodes, 0x1AC, taxi_query_available_nodes(G), GH),
            C(activate_taxi, 0x1AD, activate_taxi(G, 1, 2), GH "01000000 02000000"),
            C(activate_taxi_express, 0x312, activate_taxi_express(G, 500, {}), GH "f4010000 00000000"),
            C(repop_request, 0x15A, repop_request(), ""),
            C(corpse_query, 0x216, corpse_query(), ""),
            C(reclaim_corpse, 0x1D2, reclaim_corpse(G), GH),
            C(self_res, 0x2B3, self_res(), ""),
            C(spirit_healer_activate, 0x21C, spirit_healer_activate(G), GH),
            C(resurrect_response, 0x15C, resurrect_response(G, true), GH "01"),
            C(area_spirit_healer_query, 0x2E2, area_spirit_healer_query(G), GH),
            C(area_spirit_healer_queue, 0x2E3, area_spirit_healer_queue(G), GH),
    };
}

// Two pairs share an opcode and differ only in the body. On 0x321, setting a target sends the icon
// byte and a GUID, while asking for the list sends the single byte ff. On 0x322, an empty body
// starts the check and one byte answers it. In the calls with a name, the name comes first, ended
// by NUL.
std::vector<Case> group_and_guild_cases() {
    return {
            C(group_invite, 0x06E, group_invite("Bo"), "426f00"),
            C(group_accept, 0x072, group_accept(), ""),
            C(group_decline, 0x073, group_decline(), ""),
            C(group_uninvite, 0x075, group_uninvite("Bo"), "426f00"),
            C(group_uninvite_guid, 0x076, group_uninvite_guid(G), GH),
            C(group_set_leader, 0x078, group_set_leader(G), GH),
            C(loot_method, 0x07A, loot_method(3, G, 2), "03000000" GH "02000000"),
            C(group_disband, 0x07B, group_disband(), ""),
            C(request_party_member_stats, 0x27F, request_party_member_stats(G), GH),
            C(group_change_sub_group, 0x27E, group_change_sub_group("Bo", 4), "426f00 04"),
            C(group_swap_sub_group, 0x280, group_swap_sub_group("", ""), "0000"),
            C(group_raid_convert, 0x28E, group_raid_convert(), ""),
            C(group_assistant_leader, 0x28F, group_assistant_leader(G, true), GH "01"),
            C(request_raid_info, 0x2CD, request_raid_info(), ""),
            C(minimap_ping, 0x1D5, minimap_ping(1.0f, 2.0f), "0000803f 00000040"),
            C(raid_target_set, 0x321, raid_target_set(8, G), "08" GH),
            C(raid_target_request, 0x321, raid_target_request(), "ff"),
            C(ready_check_start, 0x322, ready_check_start(), ""),
            C(ready_check_answer, 0x322, ready_check_answer(true), "01"),
            C(guild_query, 0x054, guild_query(12), "0c000000"),
            C(guild_create, 0x081, guild_create("G"), "4700"),
            C(guild_invite, 0x082, guild_invite("Bo"), "426f00"),
            C(guild_accept, 0x084, guild_accept(), ""),
            C(guild_decline, 0x085, guild_decline(), ""),
            C(guild_info, 0x087, guild_info(), ""),
            C(guild_roster, 0x089, guild_roster(), ""),
            C(guild_promote, 0x08B, guild_promote("Bo"), "426f00"),
            C(guild_demote, 0x08C, guild_demote("Bo"), "426f00"),
            C(guild_leave, 0x08D, guild_leave(), ""),
            C(guild_remove, 0x08E, guild_remove("Bo"), "426f00"),
            C(guild_disband, 0x08F, guild_disband(), ""),
            C(guild_leader, 0x090, guild_leader("Bo"), "426f00"),
            C(guild_motd, 0x091, guild_motd("hi"), "686900"),
            C(guild_rank, 0x231, guild_rank(2, 0xF0, "R"), "02000000 f0000000 5200"),
            C(guild_add_rank, 0x232, guild_add_rank(""), "00"),
            C(guild_del_rank, 0x233, guild_del_rank(), ""),
            C(guild_set_public_note, 0x234, guild_set_public_note("Bo", "n"), "426f00 6e00"),
            C(guild_set_officer_note, 0x235, guild_set_officer_note("Bo", ""), "426f00 00"),
            C(guild_info_text, 0x2FC, guild_info_text("i"), "6900"),
    };
}

// Item positions are single bytes, so 255 is ff and 23 is 17. destroy_item pads its three bytes
// with three zeros, and accept_trade sends a 32-bit 1 although it takes no argument. use_item with
// an implicit self target ends in a 16-bit target mask of zero with nothing after it.
std::vector<Case> items_names_quests_trade_cases() {
    return {
            C(item_query, 0x056, item_query(25, G), "19000000" GH),
            C(split_item, 0x10E, split_item(1, 2, 3, 4, 5), "0102030405"),
            C(destroy_item, 0x111, destroy_item(1, 2, 3), "010203 000000"),
            C(swap_inv_item, 0x10D, swap_inv_item(23, 24), "1718"),
            C(auto_equip_item, 0x10A, auto_equip_item(255, 24), "ff18"),
            C(auto_store_bag_item, 0x10B, auto_store_bag_item(1, 2, 3), "010203"),
            C(set_ammo, 0x268, set_ammo(2512), "d0090000"),
            C(use_item, 0x0AB, use_item(255, 24, 0, messages::items::SelfImplicit{}), "ff1800 0000"),
            C(open_item, 0x0AC, open_item(255, 24), "ff18"),
            C(swap_item, 0x10C, swap_item(1, 2, 3, 4), "01020304"),
            C(wrap_item, 0x1D3, wrap_item(1, 2, 3, 4), "01020304"),
            C(name_query, 0x050, name_query(G), GH),
            C(creature_query, 0x060, creature_query(9, G), "09000000" GH),
            C(pet_name_query, 0x052, pet_name_query(9, G), "09000000" GH),
            C(quest_query, 0x05C, quest_query(7), "07000000"),
            C(questgiver_hello, 0x184, questgiver_hello(G), GH),
            C(quest_push_result, 0x276, quest_push_result(G, 4), GH "04"),
            C(push_quest_to_party, 0x19D, push_quest_to_party(7), "07000000"),
            C(quest_confirm_accept, 0x19B, quest_confirm_accept(7), "07000000"),
            C(questlog_remove_quest, 0x194, questlog_remove_quest(3), "03"),
            C(questgiver_query_quest, 0x186, questgiver_query_quest(G, 7), GH "07000000"),
            C(questgiver_accept_quest, 0x189, questgiver_accept_quest(G, 7), GH "07000000"),
            C(questgiver_status_query, 0x182, questgiver_status_query(G), GH),
            C(questgiver_choose_reward, 0x18E, questgiver_choose_reward(G, 7, 1), GH "07000000 01000000"),
            C(questgiver_complete_quest, 0x18A, questgiver_complete_quest(G, 7), GH "07000000"),
            C(questgiver_request_reward, 0x18C, questgiver_request_reward(G, 7), GH "07000000"),
            C(busy_trade, 0x118, busy_trade(), ""),
            C(begin_trade, 0x117, begin_trade(), ""),
            C(accept_trade, 0x11A, accept_trade(), "01000000"),
            C(cancel_trade, 0x11C, cancel_trade(), ""),
            C(ignore_trade, 0x119, ignore_trade(), ""),
            C(initiate_trade, 0x116, initiate_trade(G), GH),
            C(set_trade_gold, 0x11F, set_trade_gold(100), "64000000"),
            C(set_trade_item, 0x11D, set_trade_item(0, 255, 23), "00ff17"),
            C(unaccept_trade, 0x11B, unaccept_trade(), ""),
            C(clear_trade_item, 0x11E, clear_trade_item(6), "06"),
    };
}

// An option without a code, std::nullopt, ends right after the option number. The who request
// writes its two empty strings as one NUL each and still sends both list counts when the lists are
// empty.
std::vector<Case> combat_gossip_social_cases() {
    return {
            C(attack_stop, 0x142, attack_stop(), ""),
            C(attack_swing, 0x141, attack_swing(G), GH),
            C(cancel_auto_repeat, 0x26D, cancel_auto_repeat(), ""),
            C(binder_activate, 0x1B5, binder_activate(G), GH),
            C(gossip_hello, 0x17B, gossip_hello(G), GH),
            C(npc_text_query, 0x17F, npc_text_query(3, G), "03000000" GH),
            C(gossip_select_option, 0x17C, gossip_select_option(G, 2, std::nullopt), GH "02000000"),
            C(unlearn_skill, 0x202, unlearn_skill(164), "a4000000"),
            C(add_friend, 0x069, add_friend(""), "00"),
            C(add_ignore, 0x06C, add_ignore("Bo"), "426f00"),
            C(del_friend, 0x06A, del_friend(G), GH),
            C(del_ignore, 0x06D, del_ignore(G), GH),
            C(friend_list, 0x066, friend_list(), ""),
            C(set_looking_for_group, 0x200, set_looking_for_group({1, 2, 3}, "c"), "01000000 02000000 03000000 6300"),
            C(who, 0x062, who(messages::social::WhoRequest{1, 60, "", "", 0xFF, 0x7F, {}, {}}),
              "01000000 3c000000 00 00 ff000000 7f000000 00000000 00000000"),
    };
}

// After the spell id, 133 or 0x85, comes a 16-bit target mask that decides what follows. Mask
// 0x0010 (1000 on the wire) announces an item GUID in packed form: one byte whose bits mark the
// non-zero bytes, then those bytes. 0x0500 has only byte 1 set, giving 02 05, while G has no zero
// byte and gives ff and all eight. The source and destination masks are followed by three floats
// instead.
std::vector<Case> spell_targets_cases() {
    return {
            C(cast_spell, 0x12E, cast_spell(133, std::nullopt), "85000000 0000"),
            C(cancel_aura, 0x136, cancel_aura(133), "85000000"),
            C(cancel_cast, 0x12F, cancel_cast(133), "85000000"),
            C(cast_spell_item, 0x12E, cast_spell_item(133, 0x0500), "85000000 1000 02 05"),
            C(cast_spell_corpse, 0x12E, cast_spell_corpse(133, CorpseTarget::Ally, 0x07), "85000000 0080 01 07"),
            C(cancel_channelling, 0x13B, cancel_channelling(133), "85000000"),
            C(cast_spell_at_dest, 0x12E, cast_spell_at_dest(133, P), "85000000 4000" PH),
            C(cast_spell_at_source, 0x12E, cast_spell_at_source(133, P), "85000000 2000" PH),
            C(cast_spell_gameobject, 0x12E, cast_spell_gameobject(133, G), "85000000 0008 ff" GH),
    };
}

// Field widths differ between calls that look alike. buy_item ends with the amount and an extra
// zero byte, while buy_item_in_slot puts the bag GUID H before its slot and amount bytes. In
// auction_list_items the two levels are single bytes and the four filters after them are 32-bit.
std::vector<Case> stables_vendors_auctions_cases() {
    return {
            C(stable_pet, 0x270, stable_pet(G), GH),
            C(unstable_pet, 0x271, unstable_pet(G, 4), GH "04000000"),
            C(buy_stable_slot, 0x272, buy_stable_slot(G), GH),
            C(stable_swap_pet, 0x275, stable_swap_pet(G, 4), GH "04000000"),
            C(list_stabled_pets, 0x26F, list_stabled_pets(G), GH),
            C(summon_response, 0x2AC, summon_response(G), GH),
            C(save_guild_emblem, 0x1F1, save_guild_emblem(G, {1, 2, 3, 4, 5}),
              GH "01000000 02000000 03000000 04000000 05000000"),
            C(battlemaster_hello, 0x2D7, battlemaster_hello(G), GH),
            C(tabard_vendor_activate, 0x1F2, tabard_vendor_activate(G), GH),
            C(repair_item, 0x2A8, repair_item(G, H), GH HH),
            C(buyback_item, 0x290, buyback_item(G, 74), GH "4a000000"),
            C(list_inventory, 0x19E, list_inventory(G), GH),
            C(buy_item_in_slot, 0x1A3, buy_item_in_slot(G, 159, H, 3, 5), GH "9f000000" HH "03 05"),
            C(buy_item, 0x1A2, buy_item(G, 159, 5), GH "9f000000 05 00"),
            C(sell_item, 0x1A0, sell_item(G, H, 5), GH HH "05"),
            C(auction_hello, 0x255, auction_hello(G), GH),
            C(auction_place_bid, 0x25A, auction_place_bid(G, 9, 1000), GH "09000000 e8030000"),
            C(auction_sell_item, 0x256, auction_sell_item(G, H, 10, 20, 480), GH HH "0a000000 14000000 e0010000"),
            C(auction_list_items, 0x258, auction_list_items(messages::auction::AuctionBrowse{G, 0, "", 0, 0, 0, 0, 0, 0, 0}),
              GH "00000000 00 00 00 00000000 00000000 00000000 00000000 00"),
            C(auction_remove_item, 0x257, auction_remove_item(G, 9), GH "09000000"),
            C(auction_list_owner_items, 0x259, auction_list_owner_items(G, 50), GH "32000000"),
            C(auction_list_bidder_items, 0x264, auction_list_bidder_items(G, 0, {}), GH "00000000 00000000"),
    };
}

// Channel and player names are each ended by NUL, the channel first; "c" is 63 and "p" is 70, so
// swapped arguments are caught. An empty password in join_channel still sends its NUL.
std::vector<Case> channels_trainers_charters_cases() {
    return {
            C(channel_ban, 0x0A5, channel_ban("c", "p"), "6300 7000"),
            C(channel_kick, 0x0A4, channel_kick("c", "p"), "6300 7000"),
            C(channel_list, 0x09A, channel_list("c"), "6300"),
            C(channel_mute, 0x0A1, channel_mute("c", "p"), "6300 7000"),
            C(join_channel, 0x097, join_channel("c", ""), "6300 00"),
            C(channel_owner, 0x09E, channel_owner("c"), "6300"),
            C(channel_unban, 0x0A6, channel_unban("c", "p"), "6300 7000"),
            C(leave_channel, 0x098, leave_channel("c"), "6300"),
            C(channel_invite, 0x0A3, channel_invite("c", "p"), "6300 7000"),
            C(channel_unmute, 0x0A2, channel_unmute("c", "p"), "6300 7000"),
            C(channel_moderate, 0x0A8, channel_moderate("c"), "6300"),
            C(channel_password, 0x09C, channel_password("c", "pw"), "6300 707700"),
            C(channel_moderator, 0x09F, channel_moderator("c", "p"), "6300 7000"),
            C(channel_set_owner, 0x09D, channel_set_owner("c", "p"), "6300 7000"),
            C(channel_unmoderator, 0x0A0, channel_unmoderator("c", "p"), "6300 7000"),
            C(channel_announcements, 0x0A7, channel_announcements("c"), "6300"),
            C(trainer_list, 0x1B0, trainer_list(G), GH),
            C(trainer_buy_spell, 0x1B2, trainer_buy_spell(G, 133), GH "85000000"),
            C(reset_instances, 0x31D, reset_instances(), ""),
            // the vendor GUID, then 64 zero bytes of which one is the name's NUL
            C(petition_buy, 0x1BD, petition_buy(G, ""),
              GH "00000000 0000000000000000 00" "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000 00 00000000 00000000"),
            C(petition_sign, 0x1C0, petition_sign(G, 1), GH "01"),
            C(offer_petition, 0x1C3, offer_petition(G, H), GH HH),
            C(petition_query, 0x1C6, petition_query(3, G), "03000000" GH),
            C(petition_rename, 0x2C1, petition_rename(G, "N"), GH "4e00"),
            C(petition_decline, 0x1C2, petition_decline(G), GH),
            C(turn_in_petition, 0x1C4, turn_in_petition(G), GH),
            C(petition_show_list, 0x1BB, petition_show_list(G), GH),
            C(petition_show_signatures, 0x1BE, petition_show_signatures(G), GH),
    };
}

// gm_ticket_create writes more than it is given: after the position and the message comes a fixed
// second string with its own NUL. With the empty message used here, the 00 right after the
// position is the message's terminator.
std::vector<Case> tickets_lifecycle_selection_cases() {
    return {
            C(tutorial_flag, 0x0FE, tutorial_flag(5), "05000000"),
            C(tutorial_clear, 0x0FF, tutorial_clear(), ""),
            C(tutorial_reset, 0x100, tutorial_reset(), ""),
            C(gm_ticket_get, 0x211, gm_ticket_get(), ""),
            C(gm_ticket_create, 0x205, gm_ticket_create(2, 1, P, ""),
              "02 01000000" PH "00 526573657276656420666f722066757475726520757365 00"),
            C(gm_ticket_delete, 0x217, gm_ticket_delete(), ""),
            C(gm_ticket_updatetext, 0x207, gm_ticket_updatetext(2, "t"), "02 7400"),
            C(gm_ticket_system_status, 0x21A, gm_ticket_system_status(), ""),
            C(query_time, 0x1CE, query_time(), ""),
            C(logout_cancel, 0x04E, logout_cancel(), ""),
            C(player_logout, 0x04A, player_logout(), ""),
            C(logout_request, 0x04B, logout_request(), ""),
            C(opening_cinematic, 0x0F9, opening_cinematic(), ""),
            C(complete_cinematic, 0x0FC, complete_cinematic(), ""),
            C(next_cinematic_camera, 0x0FB, next_cinematic_camera(), ""),
            C(ping, 0x1DC, ping(1, 0), "01000000 00000000"),
            C(set_selection, 0x13D, set_selection(G), GH),
            C(inspect, 0x114, inspect(G), GH),
    };
}

TEST(WorldWriterBodies, ActionBarObjectsReputationBattlegrounds) {
    run(action_bar_objects_reputation_battlegrounds_cases());
}

TEST(WorldWriterBodies, OwnMovementAndAcknowledgements) {
    // run pins the clock for each table on its own, so the time in every block is T in both calls.
    run(own_movement_and_acknowledgements_cases());
    // The other modes and kinds: opcode by mode or kind, and the applied flag where the mode has one.
    run(own_movement_and_acknowledgements_2_cases());
}

TEST(WorldWriterBodies, PetsAndHonour) {
    // Pairs of slot and packed action. Kept outside the table because a row's lambda cannot
    // capture a local array.
    const std::pair<uint32_t, uint32_t> two[] = {{0, 0x07000002}, {9, 0xC1000085}};
    run(pets_and_honour_cases());
    // Made outside run, so the clock is no longer pinned here. A body compared this way must not
    // contain a time field, which holds for pet_set_action.
    Harness h;
    ASSERT_TRUE(h.writer.pet_set_action(G, two));
    // Each pair is two little-endian 32-bit values and there is no count in front, so the number
    // of entries follows from the body's length: 8 bytes of GUID plus 16 for two pairs. 0xC1000085
    // becomes 850000c1.
    EXPECT_EQ(hex(h.take()[0].body), strip(GH "00000000 02000007 09000000 850000c1"));
}

TEST(WorldWriterBodies, BankChatDuelsLoot) {
    run(bank_chat_duels_loot_cases());
}

// Which chat types carry a target is fixed by the type and not by whether the caller gave one.
// Types 6 and 14 have a target string even when none was passed, and types 0 and 1 drop one that
// was. A target written or left out wrongly would make a reader take one string for the other.
TEST(WorldWriterBodies, ChatTargetRule) {
    struct Row {
        uint32_t type;
        std::optional<uint32_t> language;
        std::optional<std::string_view> target;
        std::string_view body;
    };
    const Row rows[] = {
        {6, {}, {}, "06000000 07000000 00 7400"},           // whisper without a target: an empty one
        {6, {}, "Bo", "06000000 07000000 426f00 7400"},     // whisper with its target
        {14, 1, "world", "0e000000 01000000 776f726c6400 7400"},
        {14, {}, {}, "0e000000 07000000 00 7400"},
        {0, {}, "Bo", "00000000 07000000 7400"},            // say never carries a target
        {1, 0, "Bo", "01000000 00000000 7400"},             // a given language 0 is written as 0
    };
    for (const Row& r : rows) {
        Harness h;
        ASSERT_TRUE(h.writer.send_message_chat(r.type, r.language, r.target, "t"));
        EXPECT_EQ(hex(h.take()[0].body), strip(r.body)) << r.type;
        // The free function builds the same body without a writer, so it needs the default
        // language as an argument. The 7 has to stay equal to the one Harness gives its writer, or
        // the rows without a language would differ.
        auto body = chat::message_chat_body(7, r.type, r.language, r.target, "t");
        ASSERT_TRUE(body);
        EXPECT_EQ(hex(*body), strip(r.body)) << "body function, type " << r.type;
    }
}

TEST(WorldWriterBodies, MailPoseTaxiDeath) {
    const uint32_t nodes[] = {1, 2, 3};
    run(mail_pose_taxi_death_cases());
    Harness h;
    ASSERT_TRUE(h.writer.activate_taxi_express(G, 500, nodes));
    // Distinct values in each place show the order of the numeric fields: 1 and 2 before the item
    // GUID, 3 and 4 after it. The nine zero bytes at the end are added by the writer.
    ASSERT_TRUE(h.writer.send_mail(G, "Bo", "S", "B", 1, 2, H, 3, 4));
    // Both calls went through one writer, so index 0 is the taxi request and index 1 the mail.
    auto sent = h.take();
    EXPECT_EQ(hex(sent[0].body), strip(GH "f4010000 03000000 01000000 02000000 03000000"));
    EXPECT_EQ(hex(sent[1].body), strip(GH "426f00 5300 4200 01000000 02000000" HH "03000000 04000000 0000000000000000 00"));
}

TEST(WorldWriterBodies, GroupAndGuild) {
    run(group_and_guild_cases());
}

TEST(WorldWriterBodies, ItemsNamesQuestsTrade) {
    run(items_names_quests_trade_cases());
}

TEST(WorldWriterBodies, CombatGossipSocial) {
    messages::social::WhoRequest empty;
    empty.level_min = 1;
    empty.level_max = 60;
    run(combat_gossip_social_cases());
    Harness h;
    // An empty code is not the same as no code: the empty string adds one NUL after the option
    // number, where std::nullopt in the table adds nothing.
    ASSERT_TRUE(h.writer.gossip_select_option(G, 2, ""));
    messages::social::WhoRequest big;
    // Twelve zones and six search terms go over what the message carries. The call still succeeds,
    // and the extra entries are dropped without an error.
    for (uint32_t z = 1; z <= 12; ++z) big.zones.push_back(z);
    big.search_terms = {"a", "b", "c", "d", "e", "f"};
    ASSERT_TRUE(h.writer.who(big));
    auto sent = h.take();
    EXPECT_EQ(hex(sent[0].body), strip(GH "02000000 00"));
    std::string zones;
    // Expects zones 1 to 10, so the first ten are kept in their order. The counts must match what
    // was really written: 0a000000 for the zones and 04000000 for the terms a to d.
    for (uint32_t z = 1; z <= 10; ++z) zones += fmt::format("{:02x}000000", z);
    EXPECT_EQ(hex(sent[1].body), strip("00000000 00000000 00 00 00000000 00000000 0a000000" + zones +
                                       "04000000 6100 6200 6300 6400"));
}

TEST(WorldWriterBodies, SpellTargets) {
    using messages::spells::CorpseTarget;
    using namespace messages::items;
    run(spell_targets_cases());
    // These rows need no method name or opcode, since both methods already have a row in a family
    // table. Only the target encoding is compared.
    struct Row {
        std::function<Result<void>(WorldWriter&)> call;
        std::string_view body;
    };
    // 0x1100 has a single non-zero byte, byte 1, so it packs to mask 02 and then 11. A target mask
    // of 0x0002 is 0200 on the wire, and 0x0200 for an enemy corpse is 0002, so a swapped byte
    // order would turn one target kind into another. In the use_item rows the third byte is the
    // third argument, 0 or 1.
    const Row rows[] = {
        // a target of 0 is still a unit target: flags, then the packed 0 (one zero mask byte)
        {[](WorldWriter& w) { return w.cast_spell(133, 0); }, "85000000 0200 00"},
        {[](WorldWriter& w) { return w.cast_spell(133, 0x1100); }, "85000000 0200 02 11"},
        {[](WorldWriter& w) { return w.cast_spell_corpse(133, CorpseTarget::Enemy, 0x07); }, "85000000 0002 01 07"},
        {[](WorldWriter& w) { return w.use_item(1, 2, 0, UnitTarget{0x07}); }, "010200 0200 01 07"},
        {[](WorldWriter& w) { return w.use_item(1, 2, 0, ObjectTarget{0x07}); }, "010200 0008 01 07"},
        {[](WorldWriter& w) { return w.use_item(1, 2, 0, DestTarget{P}); }, "010200 4000" PH},
        {[](WorldWriter& w) { return w.use_item(1, 2, 0, ItemTarget{0x07}); }, "010200 1000 01 07"},
        {[](WorldWriter& w) { return w.use_item(1, 2, 0, SourceTarget{P}); }, "010200 2000" PH},
        {[](WorldWriter& w) { return w.use_item(1, 2, 1, CorpseTargetOf{CorpseTarget::Enemy, 0x07}); }, "010201 0002 01 07"},
        {[](WorldWriter& w) { return w.use_item(1, 2, 1, CorpseTargetOf{CorpseTarget::Ally, 0x07}); }, "010201 0080 01 07"},
    };
    for (const Row& r : rows) {
        Harness h;
        ASSERT_TRUE(r.call(h.writer));
        auto sent = h.take();
        EXPECT_EQ(hex(sent[0].body), strip(r.body));
    }
}

TEST(WorldWriterBodies, StablesVendorsAuctions) {
    // Three ids, to show that the list is written as a 32-bit count followed by the ids; the table
    // row covers the empty list.
    const uint32_t ids[] = {1, 2, 3};
    messages::auction::AuctionBrowse browse;
    browse.auctioneer = G;
    run(stables_vendors_auctions_cases());
    Harness h;
    ASSERT_TRUE(h.writer.auction_list_bidder_items(G, 0, ids));
    // The four filters get the values 1 to 4, so any two of them in the wrong order would show in
    // the body. list_from 50 is 32000000, and the levels 10 and 20 are the single bytes 0a and 14.
    browse.list_from = 50;
    browse.searched_name = "Ax";
    browse.level_min = 10;
    browse.level_max = 20;
    browse.slot_id = 1;
    browse.main_category = 2;
    browse.sub_category = 3;
    browse.quality = 4;
    browse.usable = 1;
    ASSERT_TRUE(h.writer.auction_list_items(browse));
    auto sent = h.take();
    EXPECT_EQ(hex(sent[0].body), strip(GH "00000000 03000000 01000000 02000000 03000000"));
    EXPECT_EQ(hex(sent[1].body), strip(GH "32000000 417800 0a 14 01000000 02000000 03000000 04000000 01"));
}

TEST(WorldWriterBodies, ChannelsTrainersCharters) {
    run(channels_trainers_charters_cases());
}

TEST(WorldWriterBodies, TicketsLifecycleSelection) {
    run(tickets_lifecycle_selection_cases());
}

// Holds three lists together: the writer's catalogue, the protocol's opcode names and the family
// tables. A new writer method needs an entry in writer_table, a row in a family table and a new
// total below, or this test fails.
TEST(WorldWriterCatalogue, EveryMethodOnceWithItsProtocolNameAndBytes) {
    std::set<std::string> tested;
    // Builds each table only to read its method names; none of the calls is run here. A family
    // table added later must join this list too, or its methods are reported as having no byte
    // test. Names that occur in several rows, such as move_mode_ack, collapse in the set.
    for (auto* table : {&action_bar_objects_reputation_battlegrounds_cases, &own_movement_and_acknowledgements_cases, &own_movement_and_acknowledgements_2_cases, &pets_and_honour_cases, &bank_chat_duels_loot_cases, &mail_pose_taxi_death_cases, &group_and_guild_cases, &items_names_quests_trade_cases, &combat_gossip_social_cases, &spell_targets_cases, &stables_vendors_auctions_cases, &channels_trainers_charters_cases, &tickets_lifecycle_selection_cases})
        for (const Case& c : table()) tested.insert(std::string(c.method));
    std::set<std::string_view> methods;
    for (const WriterEntry& e : writer_table()) {
        // insert reports false for a name that is already there, which is how a second catalogue
        // entry for one method is noticed.
        EXPECT_TRUE(methods.insert(e.method).second) << "twice: " << e.method;
        ASSERT_FALSE(e.opcodes.empty()) << e.method;
        // A method can have more than one opcode, as the movement acknowledgements do, and each
        // must be known to the protocol. Names starting with CMSG_ or MSG_ are accepted; an SMSG_
        // name, a message from the server, is not.
        for (uint16_t op : e.opcodes) {
            auto name = messages::opcode_names::opcode_name(op);
            ASSERT_TRUE(name) << e.method;
            EXPECT_TRUE(name->starts_with("CMSG_") || name->starts_with("MSG_")) << e.method << " " << *name;
        }
        EXPECT_TRUE(tested.contains(std::string(e.method))) << "no byte test: " << e.method;
    }
    // A fixed total catches what the comparisons cannot: a method removed from the catalogue and
    // from the tables at the same time would leave the two in agreement.
    EXPECT_EQ(methods.size(), 256u);
    // The opposite direction, which also finds a misspelt name in a row, since C takes the name as
    // mere text.
    for (const std::string& t : tested) EXPECT_TRUE(methods.contains(t)) << "not in the catalogue: " << t;
}

TEST(WorldWriterRefusals, TextWithNulIsRefusedBeforeAnythingIsWritten) {
    using namespace std::string_view_literals;
    // Strings on the wire end at the first NUL, so one inside a text would cut its field short and
    // shift the rest: "Bo\0Subject" would be read as the recipient Bo followed by a subject. The
    // sv suffix matters, because a plain literal converted to a string_view stops at its first NUL
    // and the call would then be given a harmless text.
    const std::function<Result<void>(WorldWriter&)> calls[] = {
        [](WorldWriter& w) { return w.send_mail(G, "Bo\0Subject"sv, "s", "b", 0, 0, 0, 0, 0); },
        [](WorldWriter& w) { return w.send_mail(G, "Bo", "s\0x"sv, "b", 0, 0, 0, 0, 0); },
        [](WorldWriter& w) { return w.join_channel("world\0pw"sv, ""); },
        [](WorldWriter& w) { return w.join_channel("world", "p\0w"sv); },
        [](WorldWriter& w) { return w.send_message_chat(6, {}, "Bo\0hi"sv, "t"); },
        [](WorldWriter& w) { return w.send_chat("a\0b"sv); },
        [](WorldWriter& w) { return w.guild_set_public_note("Bo", "\0"sv); },
        [](WorldWriter& w) { return w.gm_ticket_create(1, 0, P, "x\0y"sv); },
        [](WorldWriter& w) { return w.who(messages::social::WhoRequest{0, 0, "", "", 0, 0, {}, {std::string("a\0", 2)}}); },
        [](WorldWriter& w) { return w.gossip_select_option(G, 1, "\0"sv); },
        [](WorldWriter& w) { return w.pet_rename(G, "P\0"sv); },
    };
    // A new Harness for each call makes the empty frame list and the unbroken state below belong
    // to that call alone.
    for (size_t i = 0; i < std::size(calls); ++i) {
        Harness h;
        auto r = calls[i](h.writer);
        ASSERT_FALSE(r) << i;
        // Checks the reason too, so that a call refused for something else does not count as a
        // pass.
        EXPECT_NE(r.error().to_string().find("contains a NUL byte"), std::string::npos) << r.error().to_string();
        // A refusal must come before the first byte is sent and must leave the writer usable: no
        // frame in the sink and broken() still false.
        EXPECT_TRUE(h.frames.empty()) << i;
        EXPECT_FALSE(h.writer.broken()) << i;
    }
}

TEST(WorldWriterRefusals, BodyTooLargeForTheSizeFieldIsRefusedBeforeAnythingIsWritten) {
    const std::string big(70000, 'x');
    // The size field has 16 bits and also counts the four opcode bytes, so the largest body is
    // 65535 - 4 = 65531. The nine bytes are the type, the language and the closing NUL, which
    // leaves 65522 for the text.
    const std::string fits(65531 - 9, 'x');  // chat: 9 bytes besides the text
    const std::function<Result<void>(WorldWriter&)> too_big[] = {
        [&](WorldWriter& w) { return w.send_chat(big); },
        [&](WorldWriter& w) { return w.send_mail(G, "Bo", "s", big, 0, 0, 0, 0, 0); },
        [&](WorldWriter& w) { return w.gm_ticket_create(1, 0, P, big); },
    };
    for (const auto& call : too_big) {
        Harness h;
        EXPECT_FALSE(call(h.writer));
        EXPECT_TRUE(h.frames.empty());
        EXPECT_FALSE(h.writer.broken());
    }
    // The exact upper limit must still pass. take also checks the size field of this frame, which
    // has its largest value here, 65535.
    Harness h;
    ASSERT_TRUE(h.writer.send_chat(fits));
    EXPECT_EQ(h.take()[0].body.size(), 65531u);
}

TEST(ClientClock, NeverZeroAndWraps) {
    // A source reading of 0 comes out as 1, while the largest 32-bit value passes through
    // unchanged. The lambdas capture nothing, so they can stand in for a plain function such as
    // fixed_time.
    movement::set_uptime_source([] { return 0u; });
    EXPECT_EQ(movement::client_uptime_ms(), 1u);
    movement::set_uptime_source([] { return 0xFFFFFFFFu; });
    EXPECT_EQ(movement::client_uptime_ms(), 0xFFFFFFFFu);
    movement::set_uptime_source(nullptr);
    EXPECT_NE(movement::client_uptime_ms(), 0u);
    // A teleport acknowledgement in the first millisecond still carries a non-zero time.
    movement::set_uptime_source([] { return 0u; });
    Harness h;
    ASSERT_TRUE(h.writer.teleport_ack(G, 1));
    // The first 01000000 is the counter passed to teleport_ack; the second is the time, raised
    // from 0 to 1.
    EXPECT_EQ(hex(h.take()[0].body), strip(GH "01000000 01000000"));
    movement::set_uptime_source(nullptr);
}

// The movement bodies start with room for their fixed fields and a plain block, so a plain block
// never makes the vector grow.
TEST(MovementBodies, StartWithRoomForTheirFixedFields) {
    namespace c = messages::client;
    // All fields at their defaults: with no flags set, the block has none of its optional parts
    // and takes 28 bytes.
    const messages::movement::MovementInfo plain{};
    const struct {
        const char* what;
        Bytes body;
        size_t room;
    } cases[] = {
        {"bare block", c::movement(plain), 28},
        {"mode ack", c::move_flag_ack(1, 2, plain, true), 48},
        {"knock-back ack", c::knock_back_ack(1, 2, plain), 48},
        {"speed ack", c::force_speed_ack(1, 2, plain, 7.0f), 44},
        {"spline done", c::move_spline_done(plain, 3), 36},
    };
    // Capacity is read from the vectors the functions returned, by reference, since a copy need
    // not keep it. The size check shows that the room is enough: a speed acknowledgement takes 8 +
    // 4 + 28 + 4 = 44 bytes and spline done takes 28 + 4 + 4 = 36, both filling theirs exactly.
    for (const auto& k : cases) {
        EXPECT_GE(k.body.capacity(), k.room) << k.what;
        EXPECT_LE(k.body.size(), k.room) << k.what;
    }
}

}  // namespace
}  // namespace quarnel_protocol::world::writer
