// The render-target dumps without a GPU: the settings' forms, the half-float to sRGB conversion,
// the writer's outcomes, and when each dump asks for its one shot.
#include "quarnel_app/game/ui_models/dump.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/game/portrait/test_bake.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_models {
namespace {

using quarnel_fixtures::log_lines_with;

// Follows a dump from its setting to its file in separate steps, with no picture ever drawn: text
// is parsed, hand-made half-float pixels are encoded and written, and the two dump systems are run
// one call at a time in a small World. There the clock, the atlas and the booths are set by hand,
// so a Screenshot request can be tied to one particular run. Log lines are part of the expected
// result, and the tests that count them clear the log first.
TEST(DumpSettings, TileFormSplitsAtTheLastColon) {
    struct Case {
        const char* text;
        std::optional<TileDumpSetting> want;
    };
    const Case cases[] = {
        {"C:/tmp/atlas.png:2.5", TileDumpSetting{"C:/tmp/atlas.png", 2.5}},
        {"atlas.png:0", TileDumpSetting{"atlas.png", 0}},
        {"out/a.png:+3", TileDumpSetting{"out/a.png", 3}},
        {"a.png:1e1", TileDumpSetting{"a.png", 10}},
        {"atlas.png", std::nullopt},
        {"atlas.png:soon", std::nullopt},
        {"atlas.png:", std::nullopt},
        {"atlas.png: 2", std::nullopt},
        {"atlas.png:2s", std::nullopt},
        {"atlas.png:+-2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_tile_dump(c.text), c.want) << c.text;
    const auto forever = parse_tile_dump("a.png:inf");
    // The value is dereferenced next, so a failed parse has to end the test here.
    ASSERT_TRUE(forever);
    EXPECT_TRUE(std::isinf(forever->seconds)) << "a delay that never passes is still a setting";
}

TEST(DumpSettings, BoothFormSplitsAtTheFirstTwoColons) {
    struct Case {
        const char* text;
        std::optional<BoothDumpSetting> want;
    };
    // The parser doesn't check the booth's name: "nosuch" is a valid setting, and the dump system
    // is the one that reports it. Splitting from the front also means that a path with a drive
    // letter can't be given in this form.
    const Case cases[] = {
        {"paperdoll:out/doll.png:4", BoothDumpSetting{"paperdoll", "out/doll.png", 4}},
        {"nosuch:x.png:0", BoothDumpSetting{"nosuch", "x.png", 0}},
        {"paperdoll:C:/doll.png:4", std::nullopt},  // the seconds part "/doll.png:4" is not a number
        {"paperdoll:doll.png", std::nullopt},
        {"paperdoll", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_booth_dump(c.text), c.want) << c.text;
}

TEST(DumpSettings, ReadFromTheEnvironment) {
    {
        // This override ends with the block, before the empty one below begins, so the two never
        // overlap.
        engine::env::ScopedEnv env({{"QUARNEL_TILE_DUMP", "C:/tmp/atlas.png:2.5"}, {"QUARNEL_BOOTH_DUMP", "paperdoll:doll.png:4"}});
        EXPECT_EQ(tile_dump_setting(), (TileDumpSetting{"C:/tmp/atlas.png", 2.5}));
        EXPECT_EQ(booth_dump_setting(), (BoothDumpSetting{"paperdoll", "doll.png", 4}));
    }
    engine::env::ScopedEnv none({});
    EXPECT_EQ(tile_dump_setting(), std::nullopt);
    EXPECT_EQ(booth_dump_setting(), std::nullopt);
}

// One RGBA16F pixel from four half-float words.
engine::Image half_image(uint32_t w, uint32_t h, const std::vector<uint16_t>& halves) {
    engine::Image img = engine::Image::render_target(w, h, engine::gpu::Format::RGBA16F);
    // The buffer follows the number of words given, not w × h, so a test can pass too few pixels
    // or none.
    img.data.resize(halves.size() * 2);
    for (size_t i = 0; i < halves.size(); ++i) {
        // Low byte first: 0x3C00 is stored as 00 3C.
        img.data[i * 2] = uint8_t(halves[i] & 0xFF);
        img.data[i * 2 + 1] = uint8_t(halves[i] >> 8);
    }
    return img;
}

TEST(EncodeTargetReadback, HalfFloatsBecomeSrgbBytesWithLinearAlpha) {
    struct Case {
        const char* what;
        std::array<uint16_t, 4> halves;
        std::array<uint8_t, 4> bytes;
    };
    constexpr uint16_t one = 0x3C00, half = 0x3800, zero = 0x0000, inf = 0x7C00, neg_inf = 0xFC00, nan = 0x7E00,
                       neg_one = 0xBC00, two = 0x4000, tiny = 0x0001;  // the smallest subnormal, 2^-24
    // The first three channels go through the sRGB curve and the fourth is only scaled. So 0.5
    // becomes 188 as a colour (0.7354 × 255 = 187.5) but 128 as alpha (127.5, rounded up), and
    // 0x2E66, about 0.1, becomes alpha 25.
    const Case cases[] = {
        {"1.0 and 0.5", {one, half, zero, half}, {255, 188, 0, 128}},
        {"out of range clamps", {two, neg_one, inf, neg_inf}, {255, 0, 255, 0}},
        {"NaN gives 0", {nan, nan, nan, nan}, {0, 0, 0, 0}},
        {"subnormal and least normal on the linear toe", {tiny, 0x0400, zero, 0x2E66}, {0, 0, 0, 25}},
        // 2^-8 lies past the toe: 1.055 * c^(1/2.4) - 0.055 = 0.0497 -> 12.67 -> 13; 0.0029 below it:
        // 12.92 * c -> 9.65 -> 10.
        {"either side of the toe", {0x1C00, 0x1A00, 0x3400, one}, {13, 10, 137, 255}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, since the checks themselves don't print it.
        SCOPED_TRACE(c.what);
        const auto out = encode_target_readback(half_image(1, 1, {c.halves.begin(), c.halves.end()}));
        ASSERT_TRUE(out);
        // The format has to say that the bytes already carry the sRGB curve, or a reader would
        // take 188 for about 0.74 of full light instead of 0.5.
        EXPECT_EQ(out->desc.fmt, engine::gpu::Format::RGBA8Srgb);
        EXPECT_EQ(out->data, (std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
    }
}

TEST(EncodeTargetReadback, KeepsTheSizeIgnoresATrailingPartAndRefusesOtherShapes) {
    engine::Image two = half_image(2, 1, {0x3C00, 0, 0, 0x3C00, 0, 0x3C00, 0, 0x3C00});
    // That makes 17 bytes; at 8 bytes a pixel only the first 16 count, and two pixels come out.
    two.data.push_back(0xAB);  // a partial pixel past the end
    const auto out = encode_target_readback(two);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), glm::uvec2(2, 1));
    EXPECT_EQ(out->data, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
    EXPECT_TRUE(out->keep_cpu && out->keep_gpu);

    EXPECT_FALSE(encode_target_readback(engine::Image::solid(1, 1, {1, 2, 3, 4}))) << "an 8-bit capture";
    EXPECT_FALSE(encode_target_readback(half_image(4, 4, {}))) << "no pixels";
}

// Binary mode matters on Windows, where text mode would change the \r\n inside a PNG's signature.
// A file that can't be opened reads as empty.
std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteTargetDump, SavesAPngOrSaysWhyNot) {
    quarnel_app_test::TempDir dir;
    const engine::Image one_pixel = half_image(1, 1, {0x3C00, 0x3800, 0, 0x3C00});
    // Cleared only once, so the counts add up over the whole test. The two failed saves below use
    // different labels, which lets each expect exactly one line.
    engine::log::clear_recent();

    const std::string png = (dir.path() / "atlas.png").string();
    write_target_dump(one_pixel, png, "QUARNEL_TILE_DUMP");
    EXPECT_EQ(log_lines_with("QUARNEL_TILE_DUMP: saved " + png), 1u);
    const std::vector<uint8_t> bytes = file_bytes(png);
    // The first eight bytes are copied next, which would run past the end of a shorter file.
    ASSERT_GE(bytes.size(), 8u);
    // The PNG signature shows that the content is a PNG and not just the file's name.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    write_target_dump(one_pixel, (dir.path() / "doll.tiff").string(), "QUARNEL_BOOTH_DUMP");
    EXPECT_EQ(log_lines_with("QUARNEL_BOOTH_DUMP: save failed: "), 1u) << "an extension the writer does not know";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "doll.tiff"));

    // The parent directories don't exist, and the writer reports that instead of making them.
    write_target_dump(one_pixel, (dir.path() / "no" / "such" / "dir.png").string(), "QUARNEL_TILE_DUMP");
    EXPECT_EQ(log_lines_with("QUARNEL_TILE_DUMP: save failed: "), 1u);

    // Aimed at the file saved above, as is the short image below, so the last check can show that
    // neither failure touched it.
    write_target_dump(engine::Image::solid(1, 1, {1, 2, 3, 4}), png, "QUARNEL_TILE_DUMP");
    EXPECT_EQ(log_lines_with("QUARNEL_TILE_DUMP: unexpected target format, nothing saved"), 1u);

    // A 2 × 2 image needs 32 bytes and this one has 8.
    engine::Image short_rows = half_image(2, 2, {0x3C00, 0, 0, 0x3C00});  // one pixel for four
    write_target_dump(short_rows, png, "QUARNEL_BOOTH_DUMP");
    EXPECT_EQ(log_lines_with("QUARNEL_BOOTH_DUMP: convert failed: "), 1u);
    EXPECT_EQ(file_bytes(png), bytes) << "a failed dump leaves the earlier file alone";
}

// A world with a real-time clock the test moves by hand, and the screenshot requests counted.
class DumpWorld : public ::testing::Test {
protected:
    void SetUp() override {
        w.insert_resource(engine::RealTime{});
        clock().update_with_duration(std::chrono::milliseconds(1));  // the first update starts the clock
    }
    engine::RealTime& clock() { return *w.res_mut<engine::RealTime>(); }
    // Moves the clock by the given seconds without any real waiting, so a delay of several seconds
    // costs the test nothing.
    void advance(double seconds) { clock().update_with_duration(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(seconds))); }
    // Nothing in this world takes the requests away again, so the result holds all those made
    // since the test began and a second shot would show as a second entry.
    std::vector<engine::Screenshot> shots() {
        std::vector<engine::Screenshot> out;
        for (auto [s] : w.query<const engine::Screenshot&>()) out.push_back(s);
        return out;
    }
    engine::World w;
};

TEST_F(DumpWorld, TheAtlasIsShotOnceAfterTheDelayAndOnceItExists) {
    engine::env::ScopedEnv env({{"QUARNEL_TILE_DUMP", "C:/tmp/atlas.png:2.5"}});
    w.insert_resource(UiModelTiles{});
    const engine::SystemId dump = w.register_system("dump_atlas", &dump_atlas);
    engine::log::clear_recent();
    advance(2.0);
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_TRUE(shots().empty()) << "2 s of 2.5";
    // The clock is now at about 3 s and past the delay, so only the missing atlas still holds the
    // shot back. That run must not use up the one shot.
    advance(1.0);
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_TRUE(shots().empty()) << "no atlas yet: try again next frame";
    {
        // The block ends this mutable reference before the system runs on the same resource.
        auto& tiles = *w.res_mut<UiModelTiles>();
        tiles.atlas = engine::Handle<engine::Image>::fixed(3);
        tiles.width = tiles.height = 2048;
        // The two cells are there for the count in the log line.
        tiles.cells[{1, 0}] = Cell{};
        tiles.cells[{2, 0}] = Cell{};
    }
    // The clock hasn't moved since the last run; the atlas is all that changed.
    ASSERT_TRUE(w.run_system(dump));
    const auto taken = shots();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].target.kind, engine::RenderTarget::ToImage);
    EXPECT_EQ(taken[0].target.image, engine::Handle<engine::Image>::fixed(3));
    EXPECT_EQ(taken[0].target.scale, 1.0f);
    EXPECT_EQ(log_lines_with("QUARNEL_TILE_DUMP: shooting the 2048x2048 tile atlas (2 cell(s)) -> C:/tmp/atlas.png"), 1u);
    advance(1.0);
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_EQ(shots().size(), 1u) << "once per run";
}

TEST_F(DumpWorld, AnOffSettingNeverShoots) {
    for (const char* text : {"atlas.png", "atlas.png:soon"}) {
        engine::env::ScopedEnv env({{"QUARNEL_TILE_DUMP", text}});
        // A new world for each text, so nothing remembered from the first can decide the second.
        engine::World fresh;
        fresh.insert_resource(engine::RealTime{});
        UiModelTiles tiles;
        // The atlas is already in place, which leaves the setting as the reason for not shooting.
        tiles.atlas = engine::Handle<engine::Image>::fixed(3);
        fresh.insert_resource(std::move(tiles));
        const engine::SystemId dump = fresh.register_system("dump_atlas", &dump_atlas);
        ASSERT_TRUE(fresh.run_system(dump));
        size_t n = 0;
        // Only the count matters; the cast to void marks the binding as used.
        for (auto [s] : fresh.query<const engine::Screenshot&>()) (void)s, ++n;
        EXPECT_EQ(n, 0u) << text;
    }
}

TEST_F(DumpWorld, ABoothIsKeptAwakeThreeFramesAndShotOnTheFourth) {
    engine::env::ScopedEnv env({{"QUARNEL_BOOTH_DUMP", "paperdoll:out/doll.png:4"}});
    portrait::Booths booths;
    booths.map["paperdoll"].image = engine::Handle<engine::Image>::fixed(12);
    // A value the system would raise, so finding it still at 1 shows that the booth was left alone
    // before the delay.
    booths.map["paperdoll"].wake = 1;
    w.insert_resource(std::move(booths));
    const engine::SystemId dump = w.register_system("dump_booth_target", &portrait::test_bake::dump_booth_target);
    engine::log::clear_recent();
    advance(3.5);
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_EQ(w.res<portrait::Booths>()->find("paperdoll")->wake, 1u) << "before the delay nothing is touched";
    // 3.5 + 1 = 4.5 s, past the delay of 4.
    advance(1.0);
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(w.run_system(dump));
        EXPECT_EQ(w.res<portrait::Booths>()->find("paperdoll")->wake, 4u) << "frame " << frame;
        EXPECT_TRUE(shots().empty()) << "frame " << frame;
        // Going below 4 again forces the next run to raise it anew; if wake were set only once,
        // the following frame would read 2.
        w.res_mut<portrait::Booths>()->find("paperdoll")->wake = 2;  // the gating counts down meanwhile
    }
    EXPECT_EQ(log_lines_with("QUARNEL_BOOTH_DUMP: waking booth \"paperdoll\" for the shot"), 1u);
    // The system lifts wake to 4 when it is lower and must never cut it down, so 9 has to survive
    // the run that takes the shot.
    w.res_mut<portrait::Booths>()->find("paperdoll")->wake = 9;
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_EQ(w.res<portrait::Booths>()->find("paperdoll")->wake, 9u) << "a longer wake is left alone";
    const auto taken = shots();
    ASSERT_EQ(taken.size(), 1u) << "the fourth frame after the delay";
    EXPECT_EQ(taken[0].target.image, engine::Handle<engine::Image>::fixed(12));
    EXPECT_EQ(log_lines_with("QUARNEL_BOOTH_DUMP: shooting booth \"paperdoll\" -> out/doll.png"), 1u);
    // A fifth run, to show that the shot isn't repeated.
    ASSERT_TRUE(w.run_system(dump));
    EXPECT_EQ(shots().size(), 1u);
}

TEST_F(DumpWorld, AnUnknownBoothIsToldOnceAndNeverShot) {
    engine::env::ScopedEnv env({{"QUARNEL_BOOTH_DUMP", "nosuch:x.png:0"}});
    w.insert_resource(portrait::Booths{});
    const engine::SystemId dump = w.register_system("dump_booth_target", &portrait::test_bake::dump_booth_target);
    engine::log::clear_recent();
    // The delay is 0 and a known booth is shot on its fourth run, so five runs leave room for a
    // wrong shot or a repeated message to show.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.run_system(dump));
    EXPECT_EQ(log_lines_with("QUARNEL_BOOTH_DUMP: no booth named \"nosuch\""), 1u);
    EXPECT_TRUE(shots().empty());
}

}  // namespace
}  // namespace quarnel_app::ui_models
