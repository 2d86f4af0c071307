// The guild state's operations: following the player's guild, the roster rows the interface
// addresses, sorting, and the identity cache with the unit and corpse lookups that ask once per guild.
#include "quarnel_app/game/ui_guild/state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/tests/interface/ui_guild/guild_app.hpp"

namespace guild_test {
namespace state_test {
namespace {

namespace ui_guild = quarnel_app::ui_guild;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using Emblem = quarnel_formats::characters::sections::GuildEmblem;
using Kind = qnet::ClientCommandKind;

// Exercises the guild state at two levels. The tests of self-following, roster rows and sorting
// call a bare GuildState and read its fields. The identity tests need a GuildApp: answers go in
// through send, lookups take the state with the command queue, and sent hands over the commands
// queued since it was last read, so each check of it covers only the steps in between. Two flags
// recur: dirty, and the optional roster_update, where true is a pending ask for the roster, false
// a redraw only, and empty neither.
constexpr uint16_t kGuildField = 191, kGuildRankField = 192, kCorpseGuildField = 34;
constexpr uint32_t kUnset = 0xFFFFFFFF;

ObjectFields player_in(uint32_t guild, uint32_t rank = 0) {
    ObjectFields f;
    f.insert(kGuildField, guild);
    f.insert(kGuildRankField, rank);
    return f;
}

ObjectFields corpse_of(uint32_t guild) {
    ObjectFields f;
    f.insert(kCorpseGuildField, guild);
    return f;
}

// Any nonzero online value counts as online: the roster test uses both 1 and 4.
gmsg::GuildRosterMember member(uint64_t guid, uint8_t online) {
    gmsg::GuildRosterMember m;
    m.guid = guid;
    m.online = online;
    return m;
}

TEST(GuildSelf, LeavingOrChangingAGuildEmptiesTheOldRosterAndJoiningKeepsTheState) {
    GuildState g;
    g.motd = "kept";
    g.members = {member(1, 1)};
    // Going from no guild to guild 7 clears nothing, so a message and roster that came in before
    // the player's own fields survive the join.
    EXPECT_TRUE(g.mirror_self(7, 2));
    EXPECT_EQ(g.motd, "kept");
    EXPECT_EQ(g.members.size(), 1u);
    EXPECT_EQ(g.roster_update, std::optional(false));

    // Both marks are reset so that the next call's effect can be seen alone: the same guild and
    // rank return false and leave dirty unset.
    g.dirty = false;
    g.roster_update.reset();
    EXPECT_FALSE(g.mirror_self(7, 2));
    EXPECT_FALSE(g.dirty);

    // A promotion changes the rank only: the roster stays and no redraw is asked.
    EXPECT_TRUE(g.mirror_self(7, 1));
    EXPECT_TRUE(g.dirty);
    // This asks for an empty optional. A held false would fail here, because it still means a
    // redraw.
    EXPECT_FALSE(g.roster_update);
    EXPECT_EQ(g.members.size(), 1u);

    g.selected = 1;
    g.rank_rights = {1};
    // A guild change by itself asks for a redraw only (false). Set to true beforehand, it must not
    // be lowered, or the ask for the new roster would be lost.
    g.roster_update = true;
    EXPECT_TRUE(g.mirror_self(8, 0));
    EXPECT_TRUE(g.motd.empty() && g.members.empty() && g.rank_rights.empty() && g.selected == 0);
    EXPECT_EQ(g.roster_update, std::optional(true)) << "a pending ask for the roster is kept";
}

TEST(GuildRoster, RowsMapThroughTheLastPushedOrderAndCountOnlineMembersUnlessOfflineAreShown) {
    GuildState g;
    g.members = {member(0xA, 1), member(0xB, 0), member(0xC, 4)};
    // The order deliberately disagrees with the members: 0xB is absent from it, and 0xD is in it
    // without being a member.
    g.order = {0xC, 0xA, 0xD};
    EXPECT_EQ(g.num_members(), 2u);
    g.show_offline = true;
    EXPECT_EQ(g.num_members(), 3u);
    EXPECT_EQ(g.member_at_mut(0), nullptr);
    // Rows count from 1, so row 1 is order[0], 0xC, although 0xA comes first in members. Row 0 and
    // row 4, past the end, give null, and so does row 3, whose 0xD matches no member.
    EXPECT_EQ(g.member_at_mut(1)->guid, 0xCu);
    EXPECT_EQ(g.member_at_mut(2)->guid, 0xAu);
    EXPECT_EQ(g.member_at_mut(3), nullptr) << "a member who left";
    EXPECT_EQ(g.member_at_mut(4), nullptr);
}

TEST(GuildRoster, SortingByAColumnLeadsWithItAndAgainReversesIt) {
    using ui_guild::sort::SortField;
    GuildState g;
    g.sort_by("LEVEL");
    EXPECT_EQ(g.sort.keys[0], (ui_guild::sort::SortKey{SortField::Level, 0}));
    EXPECT_EQ(g.sort.keys[1], (ui_guild::sort::SortKey{SortField::Rank, 0}));
    EXPECT_EQ(g.roster_update, std::optional(false));
    EXPECT_TRUE(g.dirty);
    // Column names match without regard to case, so this is the same column again and its
    // direction flips from 0 to 1.
    g.sort_by("level");
    EXPECT_EQ(g.sort.keys[0], (ui_guild::sort::SortKey{SortField::Level, 1}));
    // An unknown column sorts by name. The former leader moves to second place and keeps its
    // reversed direction, Level 1.
    g.sort_by("whatever");
    EXPECT_EQ(g.sort.keys[0], (ui_guild::sort::SortKey{SortField::Name, 0}));
    EXPECT_EQ(g.sort.keys[1], (ui_guild::sort::SortKey{SortField::Level, 1}));
}

TEST(GuildIdentities, LookupsAskOncePerGuildAndReadAnUnnamedAnswerAsUnknown) {
    GuildApp t;
    // A reference to the live state, so the answers sent below show through it. The lookups take
    // it as const, yet a guild already asked for is not asked for again.
    const GuildState& g = t.guild();
    // No guild asks nothing.
    EXPECT_FALSE(ui_guild::unit_guild(player_in(0), g, t.commands()));
    EXPECT_FALSE(ui_guild::unit_guild_emblem(player_in(0), g, t.commands()));
    EXPECT_FALSE(ui_guild::corpse_guild_emblem(corpse_of(0), g, t.commands()));
    EXPECT_TRUE(t.sent().empty());
    // Two members and a corpse of one unknown guild in one frame ask once.
    EXPECT_FALSE(ui_guild::unit_guild(player_in(5), g, t.commands()));
    EXPECT_FALSE(ui_guild::unit_guild_name(player_in(5), g, t.commands()));
    EXPECT_FALSE(ui_guild::corpse_guild_emblem(corpse_of(5), g, t.commands()));
    EXPECT_EQ(t.sent(), std::vector{Kind::GuildQuery});

    // An empty name still settles the ask: the lookup reports unknown, but no new query goes out.
    // It also counts as an identity change, hence the 2 after the named answer.
    t.send({K::GuildQueryResponse, guild_answer(5, "")});
    EXPECT_FALSE(ui_guild::unit_guild_name(player_in(5), g, t.commands()));
    EXPECT_TRUE(t.sent().empty()) << "an unnamed answer is not asked again";

    t.send({K::GuildQueryResponse, guild_answer(5, "Wardens")});
    EXPECT_EQ(g.identity_changes, 2u);
    EXPECT_EQ(ui_guild::unit_guild_name(player_in(5), g, t.commands()), std::optional<std::string_view>("Wardens"));
    // Rank 12 has no name in the answer. The lookup still succeeds, with an empty rank name and
    // the index passed through, while rank 9 gets its name.
    const auto high = ui_guild::unit_guild(player_in(5, 12), g, t.commands());
    ASSERT_TRUE(high);
    EXPECT_EQ(high->name, "Wardens");
    EXPECT_EQ(high->rank_name, "");
    EXPECT_EQ(high->rank_index, 12u);
    EXPECT_EQ(ui_guild::unit_guild(player_in(5, 9), g, t.commands())->rank_name, "Rank9");
    EXPECT_EQ(ui_guild::unit_guild_emblem(player_in(5), g, t.commands()), (Emblem{1, 2, 3, 4, 5}));
    EXPECT_TRUE(t.sent().empty());
}

TEST(GuildIdentities, AnUnsetEmblemPartShowsNoEmblemOnUnitsButTheOwnRecordStillHasIt) {
    GuildApp t;
    t.guild().mirror_self(kOwnGuild, 0);
    // Only the third of the five parts is unset, which is enough to hide the whole emblem on units
    // and corpses.
    t.send({K::GuildQueryResponse, guild_answer(kOwnGuild, "Wardens", {1, 2, kUnset, 4, 5})});
    const GuildState& g = t.guild();
    EXPECT_FALSE(ui_guild::unit_guild_emblem(player_in(kOwnGuild), g, t.commands()));
    EXPECT_FALSE(ui_guild::corpse_guild_emblem(corpse_of(kOwnGuild), g, t.commands()));
    // The own record keeps the raw parts: 0xFFFFFFFF read as a signed 32-bit number is -1.
    EXPECT_EQ(g.own_emblem_record(kOwnGuild, t.commands()), (Emblem{1, 2, -1, 4, 5}));
    EXPECT_TRUE(t.sent().empty());
}

TEST(GuildIdentities, EvictingTheOwnIdentityAsksForItAgain) {
    GuildApp t;
    // Nothing cached: nothing changes.
    t.guild().mirror_self(kOwnGuild, 0);
    t.guild().dirty = false;
    t.guild().evict_own_identity();
    EXPECT_EQ(t.guild().identity_changes, 0u);
    EXPECT_FALSE(t.guild().dirty);

    t.send({K::GuildQueryResponse, guild_answer(kOwnGuild, "Wardens")});
    t.guild().dirty = false;
    t.guild().evict_own_identity();
    // The answer made it 1 and the eviction 2. The eviction above, with nothing cached, did not
    // count.
    EXPECT_EQ(t.guild().identity_changes, 2u);
    EXPECT_TRUE(t.guild().dirty);
    // With the entry gone this lookup finds nothing and sends the query itself, so no separate
    // request is needed.
    EXPECT_FALSE(t.guild().own_emblem_record(kOwnGuild, t.commands()));
    EXPECT_EQ(t.sent(), std::vector{Kind::GuildQuery});
    t.send({K::GuildQueryResponse, guild_answer(kOwnGuild, "Wardens", {9, 9, 9, 9, 9})});
    EXPECT_EQ(t.guild().identity_changes, 3u);
    EXPECT_EQ(t.guild().own_emblem_record(kOwnGuild, t.commands()), (Emblem{9, 9, 9, 9, 9}));
}

TEST(GuildIdentities, AnAnswerForTheOwnGuildRedrawsTheRosterAndAWorldLoginReleasesUnansweredAsks) {
    GuildApp t;
    t.guild().mirror_self(kOwnGuild, 0);
    // mirror_self has just set this mark, so it is cleared to show what the answers alone do.
    t.guild().roster_update.reset();
    t.send({K::GuildQueryResponse, guild_answer(3, "Other")});
    EXPECT_FALSE(t.guild().roster_update);
    t.send({K::GuildQueryResponse, guild_answer(kOwnGuild, "Wardens")});
    EXPECT_EQ(t.guild().roster_update, std::optional(false));

    // Guild 11 is never answered, so its ask stays open and would hold back the second request
    // below if the release did not run.
    t.guild().request_identity(11, t.commands());
    EXPECT_EQ(t.sent(), std::vector{Kind::GuildQuery});
    t.w.write(qnet::EnteredWorldMessage{});
    const auto release =
        t.w.register_system("release", &quarnel_app::query_cache::release_on_enter<GuildState>);
    ASSERT_TRUE(t.w.run_system(release));
    t.guild().request_identity(11, t.commands());
    EXPECT_EQ(t.sent(), std::vector{Kind::GuildQuery});
    EXPECT_TRUE(t.guild().identity(kOwnGuild)) << "answers stay";
}

}  // namespace
}  // namespace state_test
}  // namespace guild_test
