#include "quarnel_app/interface/ui_party/synthetic.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "quarnel_app/session/names/names.hpp"

namespace quarnel_app::ui_party {

namespace {

constexpr uint8_t kMasterLoot = 2;
constexpr uint8_t kUncommon = 3;  // the quality threshold of the test groups

struct RaidMember {
    const char* name;
    uint8_t race, class_;
};
constexpr std::array<RaidMember, 24> kTestRaid{{
    {"Alaric", 1, 1},   {"Brienne", 1, 2}, {"Cassian", 3, 3}, {"Dara", 4, 4},
    {"Elowen", 1, 5},   {"Fenwick", 3, 7}, {"Gwendal", 7, 8}, {"Halvard", 1, 9},
    {"Isolde", 4, 11},  {"Jorund", 3, 1},  {"Kestrel", 4, 4}, {"Lysa", 4, 5},
    {"Mordred", 1, 9},  {"Nessa", 7, 8},   {"Oswin", 1, 2},   {"Perrin", 4, 3},
    {"Quilla", 4, 11},  {"Roderick", 1, 1}, {"Sable", 4, 4},  {"Tarrin", 3, 5},
    {"Ulric", 1, 2},    {"Vesper", 7, 8},  {"Wystan", 1, 9},  {"Yorick", 3, 3},
}};

// Every member online but three: member 3 online and dead, member 7 offline (so that the raid
// frames show their offline look) and member 12 with the 0x40 bit beside online.
uint8_t raid_status(size_t i) {
    switch (i) {
        case 3: return 0x05;
        case 7: return 0x00;
        case 12: return 0x41;
        default: return 0x01;
    }
}

constexpr std::array<RaidInstance, 6> kTestLockouts{{
    {409, 266400, 1234}, {249, 14400, 77}, {469, 432000, 812}, {309, 2700, 3}, {509, 172860, 640}, {533, 518400, 91},
}};

struct PartyMember {
    const char* name;
    uint64_t guid;
    uint8_t status;
    uint16_t level, health, max_health;
    uint8_t power_type;
    uint16_t power, max_power;
    glm::vec2 offset;  // from the player, served axes (x north, y west)
};
constexpr std::array<PartyMember, 4> kTestParty{{
    {"Ivrel", 0xF001, 0x01, 60, 3850, 4200, 0, 2900, 3600, {12.0f, -8.0f}},
    {"Gorum", 0xF002, 0x41, 59, 4700, 5100, 1, 35, 100, {-6.0f, 14.0f}},
    {"Seffa", 0xF003, 0x05, 60, 0, 3300, 0, 0, 4100, {25.0f, 20.0f}},
    {"Tolk", 0xF004, 0x00, 57, 2800, 2800, 3, 100, 100, {-30.0f, -18.0f}},
}};

// A served coordinate as the member statistics carry it: a signed 16-bit value, held in range.
uint16_t wire_coordinate(float v) { return uint16_t(int16_t(std::clamp(v, -32768.0f, 32767.0f))); }

}  // namespace

ListOutcome synthetic_raid(GroupState& group, names::NameCache& names, std::optional<uint64_t> self) {
    std::vector<MemberEntry> members;
    members.reserve(kTestRaid.size());
    for (size_t i = 0; i < kTestRaid.size(); ++i) {
        const RaidMember& m = kTestRaid[i];
        const uint64_t guid = 0xF100 + i;
        names.insert_player(guid, m.name, names::PlayerTraits{m.race, m.class_, 0});
        auto flags = uint8_t(((i + 1) / 5) & 7);
        if (i == 0) flags |= 0x80;  // raid assistant
        members.push_back({m.name, guid, raid_status(i), flags});
    }
    const uint64_t leader = self.value_or(0);
    ListOutcome out = group.apply_list_awaiting(1, 0, std::move(members), leader,
                                                LootRule{leader, kMasterLoot, kUncommon}, self, false);
    group.apply_raid_instance_info({kTestLockouts.begin(), kTestLockouts.end()});
    // A leader of 0 emptied the group; statistics of members that are not there, or a test flag
    // that would keep real party requests from being sent, would outlive it.
    if (!group.in_group) return out;
    for (size_t i = 0; i < kTestRaid.size(); ++i) {
        MemberStats s;
        s.status = raid_status(i);
        s.health = i == 3 ? 0 : uint16_t(2100 + (37 * i) % 900);
        s.max_health = 3000;
        s.power = 1200;
        s.max_power = 2400;
        s.power_type = 0;
        s.level = uint16_t(58 + i % 3);
        group.apply_stats(0xF100 + i, false, s);
    }
    group.synthetic = true;
    return out;
}

ListOutcome synthetic_party(GroupState& group, std::optional<uint64_t> self, std::optional<glm::vec2> self_position,
                            bool lead) {
    std::vector<MemberEntry> members;
    for (const PartyMember& m : kTestParty) members.push_back({m.name, m.guid, m.status, 0});
    ListOutcome out = group.apply_list_awaiting(0, 0, std::move(members), 0xF001,
                                                LootRule{0xF003, kMasterLoot, kUncommon}, self, false);
    for (const PartyMember& m : kTestParty) {
        MemberStats s;
        s.status = m.status;
        s.level = m.level;
        s.health = m.health;
        s.max_health = m.max_health;
        s.power_type = m.power_type;
        s.power = m.power;
        s.max_power = m.max_power;
        if (self_position) {
            const glm::vec2 at = *self_position + m.offset;
            s.position = std::pair{wire_coordinate(at.x), wire_coordinate(at.y)};
        }
        group.apply_stats(m.guid, false, s);
    }
    if (lead) group.leader = 0xF000;
    group.synthetic = true;
    return out;
}

}  // namespace quarnel_app::ui_party
