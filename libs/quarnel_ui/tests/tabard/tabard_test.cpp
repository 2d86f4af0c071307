// The tabard designer through a full host: a tabard model frame's design (seeded, cycled, saved),
// the texture names of its preview, the emblem mask shown in a texture, whether a save is possible,
// and the requests and design the game side reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tabard/state.hpp"
#include "quarnel_ui/script/tabard/tabard.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tabard::EmblemDesign;
using tabard::TabardHost;
using tabard::TabardIntent;

// A host with the player in the world, a tabard model frame T with a texture Tex, and a plain frame
// F with a font string FS.
struct DesignerHost : SheetHost {
    // With player false no unit snapshot is set at all, which differs from one that says the
    // player does not exist. The script leaves its objects in Lua globals for later calls to use,
    // and its returned 1 shows that it ran to the end.
    explicit DesignerHost(bool player = true) {
        if (player) set_player(true);
        EXPECT_EQ(eval("T = CreateFrame('TabardModel') Tex = T:CreateTexture() "
                       "F = CreateFrame('Frame') FS = F:CreateFontString() return 1"),
                  "1");
    }
    // Replaces the player's snapshot with a fresh one in which just the existence flag is chosen.
    void set_player(bool exists) {
        unit::UnitState player{};
        player.exists = exists;
        host.set_unit("player", player);
    }
    // Hands over the guild side in one piece, so each call replaces both the emblem and the
    // pending flag. No emblem stands for having no guild emblem; a default EmblemDesign stands for
    // one that was never designed.
    void guild(std::optional<EmblemDesign> emblem, bool save_pending = false) {
        host.set_tabard_host(TabardHost{emblem, save_pending});
    }
};

// Runs without the player, so the names do not depend on the world. A frame with no stored design
// answers as if all five values were 0.
TEST(TabardDesigner, AnUndesignedFrameNamesTheFilesOfDesignZero) {
    DesignerHost t(false);
    const AnswerCase cases[] = {
        {"T:GetUpperEmblemFileName()", "Textures\\GuildEmblems\\Emblem_00_00_TU_U"},
        {"T:GetLowerEmblemFileName()", "Textures\\GuildEmblems\\Emblem_00_00_TL_U"},
        {"T:GetUpperBackgroundFileName()", "Textures\\GuildEmblems\\Background_00_TU_U"},
        {"T:GetLowerBackgroundFileName()", "Textures\\GuildEmblems\\Background_00_TL_U"},
        {"GetTabardCreationCost()", "100000"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_EQ(t.host.tabard_design(), std::nullopt);  // reading stores nothing
}

// The first two values go into the emblem names and the fifth into the background names; the third
// and fourth appear in neither. Numbers are padded to at least two digits, so 5 becomes 05 while
// 169 stays as it is. The second InitializeTabardColors shows that a new guild emblem replaces the
// design the frame already had.
TEST(TabardDesigner, FileNamesFollowTheStoredDesign) {
    DesignerHost t;
    t.guild(EmblemDesign{5, 13, 2, 7, 40});
    ASSERT_EQ(t.answer("T:InitializeTabardColors()"), "");
    EXPECT_EQ(t.answer("T:GetUpperEmblemFileName()"), "Textures\\GuildEmblems\\Emblem_05_13_TU_U");
    EXPECT_EQ(t.answer("T:GetLowerBackgroundFileName()"), "Textures\\GuildEmblems\\Background_40_TL_U");
    t.guild(EmblemDesign{169, 16, 5, 16, 50});
    ASSERT_EQ(t.answer("T:InitializeTabardColors()"), "");
    EXPECT_EQ(t.answer("T:GetLowerEmblemFileName()"), "Textures\\GuildEmblems\\Emblem_169_16_TL_U");
    EXPECT_EQ(t.answer("T:GetUpperBackgroundFileName()"), "Textures\\GuildEmblems\\Background_50_TU_U");
}

// The index counts from 1 and the step wraps around the value's options: with six border styles, 0
// - 1 gives 5, and with 170 options in the first value, 0 - 169 gives 1. A step as large as the
// number of options, in either direction, is ignored and stores nothing. The 2^40 rows matter
// because the low 32 bits of that number are 0, so plain wrapping would make it a zero step, which
// does store a design.
TEST(TabardDesigner, CycleVariationStepsOneValueWithinItsOptions) {
    struct CycleCase {
        const char* args;
        std::optional<EmblemDesign> want;  // the design stored; none: nothing stored
    };
    const CycleCase cases[] = {
        {"3, 1", EmblemDesign{0, 0, 1, 0, 0}},
        {"3, -1", EmblemDesign{0, 0, 5, 0, 0}},
        {"3, 6", std::nullopt},  // as many as there are border styles: no change
        {"3, -6", std::nullopt},
        {"3, 5", EmblemDesign{0, 0, 5, 0, 0}},
        {"2.5, 1", EmblemDesign{0, 1, 0, 0, 0}},  // index truncated to 2
        {"1, -169", EmblemDesign{1, 0, 0, 0, 0}},
        {"1, 170", std::nullopt},
        {"5, 50", EmblemDesign{0, 0, 0, 0, 50}},
        {"4, '16'", EmblemDesign{0, 0, 0, 16, 0}},  // a numeric string is a number
        {"'4', 2.9", EmblemDesign{0, 0, 0, 2, 0}},
        {"2, 2^40", std::nullopt},  // saturated, not wrapped onto a small step
        {"2, -2^40", std::nullopt},
        {"2, 0", EmblemDesign{0, 0, 0, 0, 0}},  // a zero step still stores the design
    };
    for (const CycleCase& c : cases) {
        // A new host for each row, so that each step starts from design zero with nothing stored.
        DesignerHost t;
        // An empty answer means that the call returned no values and raised no error.
        EXPECT_EQ(t.answer(std::string("T:CycleVariation(") + c.args + ")"), "") << c.args;
        EXPECT_EQ(t.host.tabard_design(), c.want) << c.args;
    }
}

// Two different refusals: an argument that is missing or cannot be read as a number gets the usage
// text, while a number outside 1 to 5 gets the invalid index text. NaN and 1e300 are numbers, so
// they belong to the second group.
TEST(TabardDesigner, CycleVariationRefusesBadArguments) {
    DesignerHost t;
    const AnswerCase cases[] = {
        {"T:CycleVariation(0, 1)", "error: runtime error: Invalid variationIndex in CycleVariation"},
        {"T:CycleVariation(6, 1)", "error: runtime error: Invalid variationIndex in CycleVariation"},
        {"T:CycleVariation(0/0, 1)", "error: runtime error: Invalid variationIndex in CycleVariation"},
        {"T:CycleVariation(1e300, 1)", "error: runtime error: Invalid variationIndex in CycleVariation"},
        {"T:CycleVariation(1, {})", "error: runtime error: Usage: CycleVariation(variationIndex, delta)"},
        {"T:CycleVariation(nil, 1)", "error: runtime error: Usage: CycleVariation(variationIndex, delta)"},
        {"T:CycleVariation(1)", "error: runtime error: Usage: CycleVariation(variationIndex, delta)"},
        {"T:CycleVariation('one', 1)", "error: runtime error: Usage: CycleVariation(variationIndex, delta)"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // None of the refused calls may have stored a design, not even design zero.
    EXPECT_EQ(t.host.tabard_design(), std::nullopt);
}

TEST(TabardDesigner, DesignsAreKeptPerFrame) {
    DesignerHost t;
    // The two frames' steps are interleaved on purpose: T goes 0, 3, 5 in its first value,
    // untouched by the step U makes in between.
    ASSERT_EQ(t.eval("U = CreateFrame('TabardModel') T:CycleVariation(1, 3) U:CycleVariation(2, 4) "
                       "T:CycleVariation(1, 2)"),
              "");
    EXPECT_EQ(t.answer("T:GetUpperEmblemFileName(), U:GetUpperEmblemFileName()"),
              "Textures\\GuildEmblems\\Emblem_05_00_TU_U,Textures\\GuildEmblems\\Emblem_00_04_TU_U");
    // The game side dresses its preview with the design stored last, whichever frame it was for.
    EXPECT_EQ(t.host.tabard_design(), (EmblemDesign{5, 0, 0, 0, 0}));
    // U steps back from 0 to the last of its 51 backgrounds and keeps its own 4 from before, so
    // the step starts from U's design and not from the one stored last.
    ASSERT_EQ(t.answer("U:CycleVariation(5, -1)"), "");
    EXPECT_EQ(t.host.tabard_design(), (EmblemDesign{0, 4, 0, 0, 50}));
}

// A guild emblem is taken as it is only if none of its values is negative. One -1 among good
// values, as in the second row, discards the whole emblem, and the result equals the fourth row,
// which has the same state and no emblem at all.
TEST(TabardDesigner, InitializeTakesTheGuildEmblemOrDrawsADesign) {
    // The draws of the seed state 0x0123456789ABCDEF and of 1, one xorshift step per value.
    struct SeedCase {
        std::optional<EmblemDesign> guild_emblem;
        uint64_t state;
        EmblemDesign want;
    };
    const SeedCase cases[] = {
        {EmblemDesign{5, 13, 2, 7, 40}, 1, EmblemDesign{5, 13, 2, 7, 40}},
        {EmblemDesign{5, 13, -1, 7, 40}, 0x0123456789ABCDEFull, EmblemDesign{41, 6, 4, 12, 34}},
        {EmblemDesign{}, 1, EmblemDesign{0, 1, 3, 16, 26}},  // never designed: all -1
        {std::nullopt, 0x0123456789ABCDEFull, EmblemDesign{41, 6, 4, 12, 34}},
    };
    for (const SeedCase& c : cases) {
        DesignerHost t;
        // Has to be set before the call: the fixed state makes the drawn design repeatable, so
        // exact values can be expected.
        t.host.model_mut()->tabard_seed_state = c.state;
        t.guild(c.guild_emblem);
        ASSERT_EQ(t.answer("T:InitializeTabardColors()"), "");
        EXPECT_EQ(t.host.tabard_design(), c.want);
    }
    // Without the player in the world nothing is stored.
    DesignerHost absent(false);
    absent.guild(EmblemDesign{5, 13, 2, 7, 40});
    ASSERT_EQ(absent.answer("T:InitializeTabardColors()"), "");
    EXPECT_EQ(absent.host.tabard_design(), std::nullopt);
    absent.set_player(false);  // a snapshot that is not marked as existing
    ASSERT_EQ(absent.answer("T:InitializeTabardColors()"), "");
    EXPECT_EQ(absent.host.tabard_design(), std::nullopt);
}

// Two checks: designs drawn through the frame without a fixed state stay in range, and the drawing
// function itself can reach each option of each value. The second calls random_design directly
// with states of its own, so it gives the same result on each run.
TEST(TabardDesigner, ClockDrawnDesignsStayWithinTheOptions) {
    DesignerHost t;
    for (int draw = 0; draw < 50; ++draw) {
        ASSERT_EQ(t.answer("T:InitializeTabardColors()"), "");
        const std::optional<EmblemDesign> got = t.host.tabard_design();
        ASSERT_TRUE(got.has_value());
        EmblemDesign design = *got;
        // Positions count from 0 here, while the script's variation index counts from 1.
        for (size_t position = 0; position < tabard::kOptions.size(); ++position) {
            const int32_t value = tabard::value_at(design, position);
            EXPECT_GE(value, 0) << position;
            EXPECT_LT(value, tabard::kOptions[position]) << position;
        }
    }
    // Every value's whole range is reached from states spread over the 64 bits.
    std::vector<std::vector<bool>> seen;
    // One row of flags for each value, as long as that value has options.
    for (int32_t options : tabard::kOptions) seen.emplace_back(size_t(options), false);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // Enough draws to make a gap very unlikely if the spread is even: for the 170 options of the
    // first value it comes to about 118 draws apiece.
    for (int draw = 0; draw < 20000; ++draw) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^64, so the overflow is
        // well defined and the sequence is fixed.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Setting the low bit keeps the state from being 0, a value that xorshift steps cannot
        // leave.
        EmblemDesign design = tabard::random_design(state | 1);
        for (size_t position = 0; position < seen.size(); ++position)
            seen[position][size_t(tabard::value_at(design, position))] = true;
    }
    for (size_t position = 0; position < seen.size(); ++position)
        for (size_t value = 0; value < seen[position].size(); ++value)
            EXPECT_TRUE(seen[position][value]) << position << " " << value;
}

// A save carries the design as it was at the time of the call: the first keeps 2 in its third
// value although the frame moves on to 3 before the queue is read. Saves and closes share one
// queue and keep their order, and extra arguments to CloseTabardCreation are ignored.
TEST(TabardDesigner, SaveAndCloseQueueForTheGameSide) {
    DesignerHost t;
    ASSERT_EQ(t.eval("T:CycleVariation(3, 2) T:Save() CloseTabardCreation(1, 'x') T:CycleVariation(3, 1) T:Save()"),
              "");
    EXPECT_EQ(t.host.take_tabard_intents(), (std::vector<TabardIntent>{
                                                 {TabardIntent::Save{EmblemDesign{0, 0, 2, 0, 0}}},
                                                 {TabardIntent::Close{}},
                                                 {TabardIntent::Save{EmblemDesign{0, 0, 3, 0, 0}}},
                                             }));
    // Taking the intents empties the queue, so each is handed over once.
    EXPECT_TRUE(t.host.take_tabard_intents().empty());
    // Without the player a save does nothing; closing still queues.
    t.set_player(false);
    // T still has its stored design here, so the absent player is what stops the save.
    ASSERT_EQ(t.eval("T:Save() CloseTabardCreation()"), "");
    EXPECT_EQ(t.host.take_tabard_intents(), (std::vector<TabardIntent>{{TabardIntent::Close{}}}));
}

// All three conditions must hold, and the answer is 1 or nil rather than a boolean. An emblem that
// was never designed still counts, since it shows that there is a guild; having no emblem does
// not.
TEST(TabardDesigner, CanSaveNeedsThePlayerAGuildEmblemAndNoPendingSave) {
    struct SaveCase {
        bool player;
        std::optional<EmblemDesign> emblem;
        bool pending;
        const char* want;
    };
    const SaveCase cases[] = {
        {true, EmblemDesign{1, 2, 3, 4, 5}, false, "1"},
        {true, EmblemDesign{}, false, "1"},  // a guild whose emblem was never designed
        {true, EmblemDesign{1, 2, 3, 4, 5}, true, "nil"},
        {true, std::nullopt, false, "nil"},
        {false, EmblemDesign{1, 2, 3, 4, 5}, false, "nil"},
    };
    for (const SaveCase& c : cases) {
        DesignerHost t(c.player);
        t.guild(c.emblem, c.pending);
        EXPECT_EQ(t.answer("T:CanSaveTabardNow()"), c.want);
        EXPECT_EQ(t.answer("T.CanSaveTabardNow()"), c.want);  // no receiver needed
    }
}

// The receiver is checked in three stages, each with its own error: it must be a table, the table
// must belong to a script object, and that object must be a tabard model. Calling with a dot
// passes no receiver, so "T.Save()" fails at the first stage even though T itself is valid.
TEST(TabardDesigner, MethodsResolveTheirReceiver) {
    DesignerHost t;
    const std::string non_table = "error: runtime error: Attempt to find 'this' in non-table object (used '.' instead of ':' ?)";
    const std::string no_identity = "error: runtime error: Attempt to find 'this' in non-framescript object";
    const std::string wrong = "error: runtime error: Wrong object type for member function";
    // A sample across the kinds of methods: two that change something, two that return names and
    // one that takes a texture.
    for (const char* method : {"InitializeTabardColors", "Save", "GetUpperBackgroundFileName", "GetLowerEmblemFileName",
                               "GetUpperEmblemTexture"}) {
        const std::string call = std::string("T.") + method;
        EXPECT_EQ(t.answer(call + "()"), non_table) << method;
        EXPECT_EQ(t.answer(call + "(1)"), non_table) << method;
        EXPECT_EQ(t.answer(call + "({})"), no_identity) << method;
        EXPECT_EQ(t.answer(call + "(F)"), wrong) << method;   // a frame of another kind
        EXPECT_EQ(t.answer(call + "(Tex)"), wrong) << method;  // a region
    }
    // The receiver is resolved before the arguments are read.
    EXPECT_EQ(t.answer("T.CycleVariation(F, 0, 1)"), wrong);
    // F is the wrong receiver and 1 is no texture; the receiver's error is the one reported.
    EXPECT_EQ(t.answer("T.GetLowerEmblemTexture(F, 1)"), wrong);
    // The loop called Save and InitializeTabardColors with bad receivers while the player was
    // present, so an empty queue and no design show that the refusals came before any effect.
    EXPECT_TRUE(t.host.take_tabard_intents().empty());
    EXPECT_EQ(t.host.tabard_design(), std::nullopt);
}

// These methods return nothing; they change the texture passed to them. Stepping the second value
// from 0 by -1 wraps to 16, the last of its 17 options, which with 7 in the first gives
// Emblem_07_16. Tex starts as a solid colour so that the replacement can be seen.
TEST(TabardDesigner, EmblemTextureShowsTheMaskOfTheDesign) {
    DesignerHost t;
    ASSERT_EQ(t.eval("T:CycleVariation(1, 7) T:CycleVariation(2, -1) Tex:SetTexture(1, 0, 0)"), "");
    ASSERT_EQ(t.answer("Tex:GetTexture()"), "Solid Texture");
    ASSERT_EQ(t.answer("T:GetUpperEmblemTexture(Tex)"), "");
    EXPECT_EQ(t.answer("Tex:GetTexture()"), "quarnel:emblem-mask:Textures\\GuildEmblems\\Emblem_07_16_TU_U");
    ASSERT_EQ(t.answer("T:GetLowerEmblemTexture(Tex)"), "");
    EXPECT_EQ(t.answer("Tex:GetTexture()"), "quarnel:emblem-mask:Textures\\GuildEmblems\\Emblem_07_16_TL_U");
    // A texture that had no paint state yet gets one.
    ASSERT_EQ(t.answer("T:GetUpperEmblemTexture(T:CreateTexture()) "), "");

    // An argument that is missing or not a table gets the usage text, a table that is no script
    // object gets the "Couldn't find" text, and a real object of another kind, be it a font string
    // or a frame, gets the wrong type text. Each message names the method that was called.
    const AnswerCase refusals[] = {
        {"T:GetUpperEmblemTexture()", "error: runtime error: Usage: TabardModel:GetUpperEmblemTexture(texture)"},
        {"T:GetLowerEmblemTexture('Tex')", "error: runtime error: Usage: TabardModel:GetLowerEmblemTexture(texture)"},
        {"T:GetUpperEmblemTexture({})",
         "error: runtime error: TabardModel:GetUpperEmblemTexture(): Couldn't find 'this' in texture object"},
        {"T:GetLowerEmblemTexture(FS)",
         "error: runtime error: TabardModel:GetLowerEmblemTexture(): Wrong object type, expected texture"},
        {"T:GetUpperEmblemTexture(F)",
         "error: runtime error: TabardModel:GetUpperEmblemTexture(): Wrong object type, expected texture"},
    };
    for (const AnswerCase& c : refusals) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // Still the lower emblem from the last successful call, so no refused call touched the
    // texture.
    EXPECT_EQ(t.answer("Tex:GetTexture()"), "quarnel:emblem-mask:Textures\\GuildEmblems\\Emblem_07_16_TL_U");
}

// The prefix must match exactly, its case and final colon included, and what follows is returned
// unchanged. A bare prefix therefore gives an empty path, which is not the same as none, the
// answer for a texture that is no mask.
TEST(TabardDesigner, EmblemMaskPathReadsTheMaskKey) {
    struct MaskCase {
        const char* texture;
        std::optional<std::string> want;
    };
    const MaskCase cases[] = {
        {"quarnel:emblem-mask:Textures\\GuildEmblems\\Emblem_05_13_TU_U", "Textures\\GuildEmblems\\Emblem_05_13_TU_U"},
        {"quarnel:emblem-mask:", ""},
        {"quarnel:emblem-mask", std::nullopt},
        {"Quarnel:emblem-mask:x", std::nullopt},
        {"Textures\\GuildEmblems\\Emblem_05_13_TU_U", std::nullopt},
        {"", std::nullopt},
    };
    for (const MaskCase& c : cases) EXPECT_EQ(tabard::emblem_mask_path(c.texture), c.want) << c.texture;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
