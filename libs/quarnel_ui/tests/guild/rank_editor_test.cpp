// The rank editor through a full host: the rights loaded from the chosen rank, the pending flags a
// save composes with the rank's other bits, the rank-name gate counted in UTF-16 units, and the
// limits on adding and deleting ranks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/guild/guild.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/guild/guild_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using guild::GuildRequest;
namespace request = guild::request;

// Which of the thirteen entries GuildControlGetRankFlags reports, as "1,7" (entry numbers).
constexpr const char* kReportedEntries =
    "(function() local t = {GuildControlGetRankFlags()} local on = {} "
    "for k = 1, 13 do if t[k] == 1 then table.insert(on, k) elseif t[k] ~= nil then return 'bad' end end "
    "return table.concat(on, ',') end)()";

GuildHost with_ranks(const std::vector<uint32_t>& flags) {
    GuildHost t;
    guild::GuildState state;
    state.in_guild = true;
    state.ranks = ranks_of(flags);
    t.host.set_guild(state);
    return t;
}

TEST(GuildRankEditor, SaveComposesPendingRightsWithTheRanksOtherBits) {
    // Rank 1 holds entries 1 and 7 (0x1, 0x10) and a bit outside the table.
    GuildHost t = with_ranks({0x1F1BF, 0x40011, 0});
    ASSERT_TRUE(t.host.run("GuildControlSetRank(2) GuildControlSetRankFlag(5, true) GuildControlSaveRank('Veteran')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SaveRank{1, 0x40091, "Veteran"}}}));
    // The reader shows the stored rights, not the pending ones.
    EXPECT_EQ(t.answer(kReportedEntries), "1,7");

    // Clearing every entry keeps only the outside bit; truth: 0 and nil are false, text true.
    ASSERT_TRUE(t.host.run("GuildControlSetRankFlag(1, 0) GuildControlSetRankFlag(7) GuildControlSetRankFlag(5, nil) "
                           "GuildControlSetRankFlag(13, 'no') GuildControlSetRankFlag('9', 0/0) "
                           "GuildControlSetRankFlag(0, true) GuildControlSetRankFlag(14, true) "
                           "GuildControlSaveRank('Veteran')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SaveRank{1, 0x40000 | 0x10000 | 0x1000, "Veteran"}}}));

    // Rank 0 with every table bit: loaded whole, saved unchanged.
    ASSERT_TRUE(t.host.run("GuildControlSetRank(1) GuildControlSaveRank('Leader')"));
    EXPECT_EQ(t.answer(kReportedEntries), "1,2,3,4,5,6,7,8,9,10,11,12,13");
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SaveRank{0, 0x1F1BF, "Leader"}}}));
}

TEST(GuildRankEditor, NoRankChosenOrARankBeyondTheListSavesNothing) {
    GuildHost t = with_ranks({0x1, 0x11, 0x7});
    for (const char* rank : {"0", "-1", "4294967296", "4"}) {
        ASSERT_TRUE(t.host.run(std::string("GuildControlSetRank(") + rank + ") GuildControlSetRankFlag(2, 1) "
                               "GuildControlSaveRank('Anyone')"));
        EXPECT_EQ(t.answer(kReportedEntries), "") << rank;
        EXPECT_TRUE(t.take().empty()) << rank;
    }
    // Choosing a rank beyond the list clears the pending flags: a later snapshot that brings the
    // rank in saves the flags set since, not stale ones.
    {
        const auto model = t.host.model_mut();
        EXPECT_EQ(model->rank_edit_index, 4u);
        EXPECT_EQ(model->rank_edit_flags, (guild::RankEditFlags{false, true}));
    }

    // The editor survives new snapshots; a save uses whatever rank has the index now, and does
    // nothing once the list is too short.
    ASSERT_TRUE(t.host.run("GuildControlSetRank(3)"));
    guild::GuildState state;
    state.ranks = ranks_of({0x1, 0x11, 0x80000});
    t.host.set_guild(state);
    ASSERT_TRUE(t.host.run("GuildControlSaveRank('Third')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SaveRank{2, 0x80007, "Third"}}}));
    state.ranks.pop_back();
    t.host.set_guild(state);
    ASSERT_TRUE(t.host.run("GuildControlSaveRank('Third')"));
    EXPECT_TRUE(t.take().empty());
    EXPECT_EQ(t.answer("GuildControlSetRank('x')"), "error: runtime error: bad argument #1 (number expected, got string)");
}

TEST(GuildRankEditor, RankNamesAreCutAtNulAndCountedInUtf16Units) {
    struct Case {
        const char* lua_name;
        std::optional<std::string> queued;
    };
    const Case cases[] = {
        {"''", std::nullopt},
        {"string.rep('a', 16)", std::string(16, 'a')},
        {"string.rep('a', 17)", std::nullopt},
        {"'Vet\\0eran'", "Vet"},
        {"'\\0Veteran'", std::nullopt},                     // nothing before the NUL
        {"string.rep('a', 16) .. '\\0tail'", std::string(16, 'a')},  // only the cut text counts
        {"'  Vet  '", "  Vet  "},                           // untrimmed
        // 16 characters of three bytes each: 48 bytes, 16 units.
        {"string.rep('\\228\\184\\173', 16)", [] {
             std::string s;
             for (int i = 0; i < 16; ++i) s += "\xE4\xB8\xAD";
             return s;
         }()},
        // Characters outside the basic plane count two units: 8 fit, 9 do not.
        {"string.rep('\\240\\159\\152\\128', 8)", [] {
             std::string s;
             for (int i = 0; i < 8; ++i) s += "\xF0\x9F\x98\x80";
             return s;
         }()},
        {"string.rep('\\240\\159\\152\\128', 9)", std::nullopt},
        {"string.rep('a', 15) .. '\\240\\159\\152\\128'", std::nullopt},
        {"12", "12"},
    };
    for (const Case& c : cases) {
        GuildHost t = with_ranks({0, 0, 0});
        ASSERT_TRUE(t.host.run(std::string("GuildControlSetRank(2) GuildControlSaveRank(") + c.lua_name +
                               ") GuildControlAddRank(" + c.lua_name + ")"))
            << c.lua_name;
        std::vector<GuildRequest> want;
        if (c.queued) want = {{request::SaveRank{1, 0, *c.queued}}, {request::AddRank{*c.queued}}};
        EXPECT_EQ(t.take(), want) << c.lua_name;
    }
}

TEST(GuildRankEditor, RanksAreAddedBelowTenAndDeletedAboveFive) {
    const struct {
        size_t ranks;
        bool adds;
        bool deletes;
    } cases[] = {{0, true, false}, {5, true, false}, {6, true, true}, {9, true, true}, {10, false, true},
                 {12, false, true}};
    for (const auto& c : cases) {
        GuildHost t = with_ranks(std::vector<uint32_t>(c.ranks, 0));
        ASSERT_TRUE(t.host.run("GuildControlAddRank('New') GuildControlDelRank('ignored')"));
        std::vector<GuildRequest> want;
        if (c.adds) want.push_back({request::AddRank{"New"}});
        if (c.deletes) want.push_back({request::DelRank{}});
        EXPECT_EQ(t.take(), want) << c.ranks << " ranks";
    }
    GuildHost t = with_ranks({0, 0, 0});
    EXPECT_EQ(t.answer("GuildControlAddRank()"), "error: runtime error: bad argument #1 (string expected, got no value)");
    EXPECT_TRUE(t.take().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
