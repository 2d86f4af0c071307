// The displayed cursor: the choice between the world cursor, the scripts' cursors and the armed
// ones; the stand-in images; the coin icons; the payload icon scaled to a cursor.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"

namespace cursor_display_test {
namespace {

using namespace quarnel_app::cursor;
using K = CursorKind;

// The unable flag changes a stem where the kind has an unable form: Attack gives "UnableAttack",
// while Point has none and stays "Point". The loop then checks the opposite direction, that no
// entry of kCursorStems is left without a kind that yields it.
TEST(CursorDisplay, StemsAndPaths) {
    EXPECT_EQ(stem_of(true, K::Attack), "UnableAttack");
    EXPECT_EQ(stem_of(true, K::Point), "Point");
    EXPECT_EQ(stem_of(false, K::GatherHerbs), "GatherHerbs");
    EXPECT_EQ(cursor_path("UnableCast"), "Interface\\Cursor\\UnableCast.blp");
    for (const auto stem : kCursorStems) {
        const bool unable = stem.starts_with("Unable");
        bool named = false;
        // The flag comes from the stem's own prefix, so "UnableMine" is sought with unable set and
        // "Mine" without. The loop takes Cast as the last enumerator; a kind placed after it would
        // not be tried.
        for (int k = 0; k <= int(K::Cast); ++k) named = named || stem_of(unable, K(k)) == stem;
        EXPECT_TRUE(named) << stem << " is the stem of some kind";
    }
}

// The fallback goes from the stem itself to the stem without "Unable", then to "Point", then to
// nothing. The predicate decides which images exist, so no files are needed.
TEST(CursorDisplay, MissingImagesFallBack) {
    const std::set<std::string_view> all(kCursorStems.begin(), kCursorStems.end());
    struct Case {
        const char* stem;
        std::set<std::string_view> have;
        std::optional<std::string> shown;
    };
    // "UnablePickLock" and "UnableRepair" fall back even with the full set, because that set is
    // kCursorStems and neither is listed there. The two "UnableMine" rows differ in one image:
    // with "Mine" present the plain form wins, without it the pointer does.
    const Case cases[] = {
        {"UnableAttack", all, "UnableAttack"},
        {"UnablePickLock", all, "PickLock"},
        {"UnableRepair", all, "Repair"},
        {"Mail", {"Point"}, "Point"},
        {"UnableMine", {"Mine", "Point"}, "Mine"},
        {"UnableMine", {"Point"}, "Point"},
        {"Mail", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto has = [&](std::string_view s) { return c.have.count(s) != 0; };
        EXPECT_EQ(image_stem(c.stem, has), c.shown) << c.stem;
    }
}

TEST(CursorDisplay, CoinIconsByAmount) {
    struct Case {
        uint32_t copper;
        const char* icon;
    };
    // The amounts sit on both sides of each threshold: 99 still gives 06 and 100 gives 03, 9999
    // gives 04 and 10000 gives 01. The last row is the largest uint32_t, so the top icon has no
    // upper limit.
    const Case cases[] = {{0, "05"},    {9, "05"},     {10, "06"},     {99, "06"},          {100, "03"},
                          {150, "03"},  {999, "03"},   {1000, "04"},   {9999, "04"},        {10000, "01"},
                          {99999, "01"}, {100000, "02"}, {4294967295u, "02"}};
    for (const Case& c : cases)
        EXPECT_EQ(coin_icon(c.copper), std::string("Interface\\Icons\\INV_Misc_Coin_") + c.icon) << c.copper;
    // A payload with an amount takes its icon from the coins, here 150 copper in the 100 to 999
    // band. Its icon path is empty and is not consulted.
    EXPECT_EQ(payload_icon(quarnel_app::UiCursorPayload{150, ""}, false),
              std::optional<std::string>("Interface\\Icons\\INV_Misc_Coin_03"));
    // Without an amount the payload's own path comes back unchanged.
    EXPECT_EQ(payload_icon(quarnel_app::UiCursorPayload{std::nullopt, "Interface\\Icons\\Sword"}, false),
              std::optional<std::string>("Interface\\Icons\\Sword"));
    EXPECT_EQ(payload_icon(quarnel_app::UiCursorPayload{150, ""}, true), std::nullopt) << "no payload on the cover";
    EXPECT_EQ(payload_icon(std::nullopt, false), std::nullopt);
}

TEST(CursorDisplay, ChoiceOverTheWorldTheInterfaceAndTheCover) {
    // The memo and the shown cursor live across all the steps, so each row depends on the rows
    // before it and the order of the table matters.
    CursorMemo memo;
    DisplayedCursor shown;
    const WorldCursor attack_far{true, K::Attack};
    struct Step {
        const char* name;
        CursorInputs in;
        DisplayedCursor expected;
    };
    // A script's write is an event of one frame: write 1 sets the unable Buy cursor, and the next
    // row, which has no write, still shows it from the memo. Going over the world ends that hold.
    // Write 255 returns to the base, which is Cast here because gift_wrap is set. In the last row
    // repair is set but there is no interpreter, so the waiting spell decides.
    const Step steps[] = {
        {"over the world: the world cursor", {.world = attack_far, .interpreter = 1}, {true, K::Attack}},
        {"over a vendor frame: the base", {.world = attack_far, .over_ui = true, .interpreter = 1}, {false, K::Point}},
        {"SetCursor(BUY_ERROR_CURSOR)", {.over_ui = true, .interpreter = 1, .write = 1}, {true, K::Buy}},
        {"stays while over the interface", {.over_ui = true, .interpreter = 1}, {true, K::Buy}},
        {"leaves for the world", {.world = attack_far, .interpreter = 1}, {true, K::Attack}},
        {"a waiting spell over the interface", {.over_ui = true, .spell_waiting = true, .interpreter = 1},
         {false, K::Cast}},
        {"repair wins over the spell", {.over_ui = true, .spell_waiting = true, .interpreter = 1, .repair = true},
         {false, K::Repair}},
        {"ResetCursor gives the base", {.over_ui = true, .interpreter = 1, .gift_wrap = true, .write = 255},
         {false, K::Cast}},
        {"a loading screen shows the pointer", {.world = attack_far, .cover_raised = true, .interpreter = 1, .write = 4},
         {false, K::Point}},
        {"without a script host the spell still shows", {.over_ui = true, .spell_waiting = true, .repair = true},
         {false, K::Cast}},
    };
    for (const Step& s : steps) {
        choose_cursor(s.in, memo, shown);
        EXPECT_EQ(shown, s.expected) << s.name;
    }

    // A reloaded interface forces the base again over a cursor a script set.
    choose_cursor({.over_ui = true, .interpreter = 1, .write = 0}, memo, shown);
    // No write comes in this frame, so the Buy cursor seen below is the one the memo kept from
    // write 0, the usable counterpart of write 1.
    choose_cursor({.over_ui = true, .interpreter = 1}, memo, shown);
    EXPECT_EQ(shown, (DisplayedCursor{false, K::Buy}));
    // Only the interpreter's number changes. The memo's cursor belonged to interpreter 1, so it is
    // dropped and the base pointer returns without any write.
    choose_cursor({.over_ui = true, .interpreter = 2}, memo, shown);
    EXPECT_EQ(shown, (DisplayedCursor{false, K::Point}));
}

// The same choice made by the system, from world resources instead of a filled CursorInputs. No
// script host is inserted, so this also covers a world without one.
TEST(CursorDisplay, AWaitingSpellShowsCastOverTheInterface) {
    engine::World w;
    w.insert_resource(WorldCursor{});
    w.insert_resource(DisplayedCursor{});
    // Hovering puts the choice on the interface's side; the default world cursor plays no part in
    // the result.
    w.insert_resource(quarnel_app::PlayerUiHover{.hovered = true});
    const engine::SystemId drive = w.register_system("drive", &drive_displayed_cursor);
    ASSERT_TRUE(w.run_system(drive));
    EXPECT_EQ(*w.res<DisplayedCursor>(), (DisplayedCursor{false, K::Point}));
    // Having this resource in the world is what makes a spell count as waiting. Nothing else
    // changes between the two runs.
    w.insert_resource(quarnel_app::spell::targeting::SpellTargeting{std::nullopt, 133, 0x0002});
    ASSERT_TRUE(w.run_system(drive));
    EXPECT_EQ(*w.res<DisplayedCursor>(), (DisplayedCursor{false, K::Cast}));
}

// A script host whose cursor write stays until it is taken, as the interpreter's does.
struct WritingHost : quarnel_app_test::QuietScriptHost {
    // 254 means that no write is pending.
    uint8_t write = 254;
    // Taking hands the write out once and puts 254 back. A caller that takes it and does not act
    // on it or remember it has lost it, which is the case the next test guards.
    uint8_t take_cursor_write() override { return std::exchange(write, 254); }
};

// A cursor a script sets while the loading cover is up shows on the first frame after the cover
// drops.
TEST(CursorDisplay, AWriteUnderTheCoverDecidesOnceItDrops) {
    engine::World w;
    auto host = std::make_shared<WritingHost>();
    w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    w.insert_resource(WorldCursor{});
    w.insert_resource(DisplayedCursor{});
    w.insert_resource(quarnel_app::PlayerUiHover{.hovered = true});
    w.insert_resource(quarnel_app::loading_screen::LoadingScreen{});
    w.res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = true;
    const engine::SystemId drive = w.register_system("drive", &drive_displayed_cursor);
    // Set through the pointer the test kept, as a script would do between two frames.
    host->write = 1;  // SetCursor("BUY_ERROR_CURSOR")
    ASSERT_TRUE(w.run_system(drive));
    EXPECT_EQ(*w.res<DisplayedCursor>(), (DisplayedCursor{false, K::Point})) << "the cover shows the pointer";
    w.res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = false;
    // The host is not written to again before this run. If the first run had taken the write and
    // dropped it, the base pointer would show here.
    ASSERT_TRUE(w.run_system(drive));
    EXPECT_EQ(*w.res<DisplayedCursor>(), (DisplayedCursor{true, K::Buy}));
}

TEST(CursorDisplay, PayloadIconsScaleToThirtyTwoPixels) {
    // 16 × 16: every source pixel repeats over a 2 × 2 block.
    std::vector<uint8_t> small(16 * 16 * 4);
    // Red holds the pixel's index, and 256 pixels just fit a byte. Alpha is 7, so an output alpha
    // of 255 shows that the source's alpha is not carried over.
    for (uint32_t i = 0; i < 16 * 16; ++i) small[i * 4] = uint8_t(i), small[i * 4 + 3] = 7;
    const auto up = box_filter_cursor(small, 16, 16);
    ASSERT_EQ(up.size(), 4096u);
    // Output row 0, column 1 lies in source pixel 0. Row 1, column 2 lies in source row 0, column
    // 1, index 1. The last output pixel lies in source row 15, column 15, index 15 × 16 + 15 =
    // 255.
    EXPECT_EQ(up[(0 * 32 + 1) * 4], 0);
    EXPECT_EQ(up[(1 * 32 + 2) * 4], 1);
    EXPECT_EQ(up[(31 * 32 + 31) * 4], 255);
    EXPECT_EQ(up[3], 255) << "opaque";

    // 64 × 64: each output pixel is the mean of a 2 × 2 block.
    std::vector<uint8_t> big(64 * 64 * 4, 0);
    // Each 2 × 2 block holds 0, 100, 3 and 103 in green, four different values, so a filter that
    // skipped or repeated one would give another mean.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) big[(y * 64 + x) * 4 + 1] = uint8_t((x % 2) * 100 + (y % 2) * 3);
    const auto down = box_filter_cursor(big, 64, 64);
    // Output row 5, column 7 covers source rows 10 and 11, columns 14 and 15. The sum is 206, and
    // the integer division gives 51, so the mean is rounded down from 51.5.
    EXPECT_EQ(down[(5 * 32 + 7) * 4 + 1], (0 + 100 + 3 + 103) / 4);

    // Empty input still gives an image with opaque alpha, not an empty buffer.
    const auto none = box_filter_cursor({}, 0, 0);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[3], 255);
    // A 16 × 16 image needs 1024 bytes and gets 8. The size is checked against the buffer before
    // any pixel is read, and the result equals that of an empty image.
    EXPECT_EQ(box_filter_cursor(std::vector<uint8_t>(8), 16, 16), none) << "a short buffer reads as empty";
}

}  // namespace
}  // namespace cursor_display_test
