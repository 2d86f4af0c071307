// The master-loot menu's numbering: raid candidates fill five places per subgroup, party candidates
// keep the server's order, and each place shows the member's or the cached name.
#include "quarnel_app/interface/ui_loot/places.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::ui_loot {
namespace {

// kSelf is in no roster of these tests; it stands for the player, who takes the subgroup from the
// group's own_flags instead of from a roster entry.
constexpr uint64_t kSelf = 0x10, kA = 0xA, kB = 0xB, kC = 0xC;
using Places = std::vector<CandidatePlace>;

// The group_type of 1 is what sets this group apart from the party in the next test, which leaves
// that field at its default.
ui_party::GroupState raid(uint8_t own_subgroup, std::vector<ui_party::MemberEntry> roster) {
    ui_party::GroupState g;
    g.in_group = true;
    g.group_type = 1;
    g.own_flags = own_subgroup;
    g.roster = std::move(roster);
    return g;
}

ui_party::MemberEntry member(uint64_t guid, uint8_t subgroup, std::string name = "") {
    return ui_party::MemberEntry{std::move(name), guid, 1, subgroup};
}

// The places a list of (place number, candidate) pairs describes, up to `size` places.
Places at(size_t size, std::vector<std::pair<size_t, uint64_t>> filled) {
    // Places no pair names stay nullopt, and a gap has to match as such: the size counts too, so
    // an extra empty place at the end would fail the comparison.
    Places p(size);
    // Place numbers start at 1, so a 0 here would index far outside the vector; each number must
    // lie between 1 and `size`.
    for (auto [place, guid] : filled) p[place - 1] = guid;
    return p;
}

TEST(LootCandidatePlaces, RaidCandidatesFillFivePlacesOfTheirSubgroup) {
    struct Case {
        const char* what;
        ui_party::GroupState group;
        std::vector<uint64_t> candidates;
        Places places;
    };
    std::vector<ui_party::MemberEntry> six_in_one;
    std::vector<uint64_t> six;
    for (uint64_t g = 0x20; g < 0x26; ++g) {
        six_in_one.push_back(member(g, 1));
        six.push_back(g);
    }
    // A subgroup s begins at place 5 * s + 1: subgroup 2 gives kA place 11 and kC place 12, while
    // kB in subgroup 0 gets place 1. The list ends at the last filled place and not at a full
    // subgroup, hence 12 entries and not 15. In the flag case 0x80 | 9 is 0x89, whose low three
    // bits are 1, so kA lands on place 6.
    const std::vector<Case> cases = {
        {"subgroups 2, 0, 2", raid(0, {member(kA, 2), member(kB, 0), member(kC, 2)}), {kA, kB, kC},
         at(12, {{1, kB}, {11, kA}, {12, kC}})},
        {"a sixth of one subgroup has no place", raid(0, six_in_one), six,
         at(10, {{6, 0x20}, {7, 0x21}, {8, 0x22}, {9, 0x23}, {10, 0x24}})},
        {"the player stands in the own subgroup", raid(3, {member(kA, 3)}), {kA, kSelf},
         at(17, {{16, kA}, {17, kSelf}})},
        {"only the low three bits name the subgroup", raid(0, {member(kA, 0x80 | 9)}), {kA}, at(6, {{6, kA}})},
        {"no candidate", raid(0, {member(kA, 2)}), {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LootState::placed_candidates(c.candidates, c.group), c.places) << c.what;
}

TEST(LootCandidatePlaces, PartyAndSoloCandidatesKeepTheServersOrder) {
    ui_party::GroupState party;
    party.in_group = true;
    // The subgroups differ on purpose: numbered like a raid, kB would come to place 1 and kA to
    // place 11, with a gap between them.
    party.roster = {member(kA, 2), member(kB, 0)};
    const std::vector<uint64_t> candidates = {kB, kSelf, kA};
    EXPECT_EQ(LootState::placed_candidates(candidates, party), (Places{kB, kSelf, kA}));
    EXPECT_EQ(LootState::placed_candidates(candidates, ui_party::GroupState{}), (Places{kB, kSelf, kA}));
}

TEST(LootCandidatePlaces, NamesComeFromTheRosterThenTheNameCacheWithoutAsking) {
    // kB is cached under another name than its empty roster entry, which shows that the roster
    // decides for its members even when it has no name to give. kC and kSelf are missing from the
    // roster, so their names can come from the cache alone.
    names::NameCache cache;
    cache.players.insert(kC, "Cached");
    cache.players.insert(kSelf, "Me");
    cache.players.insert(kB, "NotThisOne");
    const auto group = raid(0, {member(kA, 0, "Ann"), member(kB, 0, "")});
    const Places places = {kA, std::nullopt, kB, kC, kSelf, 0x99};
    const std::vector<std::optional<std::string>> want = {"Ann", std::nullopt, std::nullopt, "Cached", "Me",
                                                          std::nullopt};
    EXPECT_EQ(place_names(places, &group, &cache), want)
        << "an empty roster name stays empty; a GUID nobody knows has a place but no name";
    EXPECT_EQ(place_names({kA, kC}, nullptr, nullptr), (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace quarnel_app::ui_loot
