// The server's messages of the guild scene that the shared packet builders do not make: the guild
// query's answer, the friend list, the who answer, the tabard vendor's activation and the emblem
// save's result; with the opcodes of the client messages the scene waits for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::testing::guild_scene {

namespace fx = quarnel_fixtures::world;

inline constexpr uint16_t kGuildQueryOpcode = 0x054;          // CMSG_GUILD_QUERY: the guild id
inline constexpr uint16_t kGuildQueryResponseOpcode = 0x055;  // SMSG_GUILD_QUERY_RESPONSE
inline constexpr uint16_t kWhoOpcode = 0x062;                 // CMSG_WHO
inline constexpr uint16_t kWhoResponseOpcode = 0x063;         // SMSG_WHO
inline constexpr uint16_t kFriendListOpcode = 0x067;          // SMSG_FRIEND_LIST
inline constexpr uint16_t kAddFriendOpcode = 0x069;           // CMSG_ADD_FRIEND: the name
inline constexpr uint16_t kSaveGuildEmblemOpcode = 0x1F1;     // MSG_SAVE_GUILD_EMBLEM, both ways
inline constexpr uint16_t kTabardVendorActivateOpcode = 0x1F2;  // MSG_TABARDVENDOR_ACTIVATE

// The guild query's answer: the id, the name, ten rank names (missing ones empty), then the emblem's
// style and colour, the border's style and colour and the background colour.
struct GuildAnswer {
    uint32_t id = 0;
    std::string name{};
    std::vector<std::string> ranks{};
    std::array<uint32_t, 5> emblem{};
};
inline fx::Bytes guild_query_answer(const GuildAnswer& a) {
    fx::Out o;
    o.u32(a.id).cstring(a.name);
    for (size_t rank = 0; rank < 10; ++rank) o.cstring(rank < a.ranks.size() ? a.ranks[rank] : std::string());
    for (const uint32_t part : a.emblem) o.u32(part);
    return o.bytes;
}

// One friend: an online one (status not 0) carries its area, level and class.
struct FriendAnswer {
    uint64_t guid = 0;
    uint8_t status = 1;
    uint32_t area = 0, level = 0, class_ = 0;
};
inline fx::Bytes friend_list(const std::vector<FriendAnswer>& friends) {
    fx::Out o;
    o.u8(uint8_t(friends.size()));
    for (const FriendAnswer& f : friends) {
        o.u64(f.guid).u8(f.status);
        if (f.status != 0) o.u32(f.area).u32(f.level).u32(f.class_);
    }
    return o.bytes;
}

// The who answer: the rows shown, the players matched, then per row its name, guild, level, class,
// race and zone.
struct WhoAnswer {
    std::string name{}, guild{};
    uint32_t level = 0, class_ = 0, race = 0, zone = 0;
};
inline fx::Bytes who_answer(const std::vector<WhoAnswer>& rows, uint32_t matched) {
    fx::Out o;
    o.u32(uint32_t(rows.size())).u32(matched);
    for (const WhoAnswer& r : rows) o.cstring(r.name).cstring(r.guild).u32(r.level).u32(r.class_).u32(r.race).u32(r.zone);
    return o.bytes;
}

}  // namespace quarnel_app::testing::guild_scene
