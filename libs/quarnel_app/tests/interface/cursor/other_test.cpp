// The cursor images on the window over the fixture installation's cursor files: read once, the
// stand-ins of missing files, and a carried payload's icon made into a 32 × 32 cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/assets/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/interface/cursor/other.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/installation/cursor_art_files.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace cursor_other_test {
namespace {

using namespace quarnel_app::cursor;
using K = CursorKind;

// Carries whatever payload the test puts in. Reading it does not take it away, so it stays on the
// cursor over several drives until the test replaces it.
struct PayloadHost final : quarnel_app_test::QuietScriptHost {
    std::optional<quarnel_app::UiCursorPayload> cursor_payload() const override { return payload; }
    std::optional<quarnel_app::UiCursorPayload> payload;
};

// A world with the cursor art, a primary window and a script host, on which the tests call setup
// and drive by hand. The stems passed in are the files to leave out.
struct CursorOver {
    quarnel_fixtures::MemoryChain chain;
    engine::World w;
    engine::Entity window;
    std::shared_ptr<PayloadHost> host = std::make_shared<PayloadHost>();

    explicit CursorOver(const std::vector<std::string>& missing) {
        auto files = quarnel_fixtures::installation::cursor_art_files();
        // The files are dropped before the archive is built, so to the asset code they are absent
        // rather than damaged.
        std::erase_if(files, [&](const auto& f) {
            return std::ranges::any_of(missing, [&](const std::string& m) { return f.first == cursor_path(m); });
        });
        // A 64 × 64 coin icon: left half black, right half white.
        quarnel_fixtures::BlpWriter coin = quarnel_fixtures::BlpWriter::raw_bgra(64, 64, false);
        std::vector<uint8_t> px;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                const uint8_t v = x < 32 ? 0 : 255;
                // The pixels are grey, so channel order cannot affect the result. Alpha is half,
                // which lets the payload test see that the cursor is made opaque.
                px.insert(px.end(), {v, v, v, 128});
            }
        coin.levels = {px};
        files.emplace_back("Interface\\Icons\\INV_Misc_Coin_03.blp", coin.bytes());
        chain.archive("interface.MPQ", std::move(files));
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        engine::init_asset<engine::Image>(w);
        // The resources, the host and the window are put in place here, before a test calls setup
        // or drive.
        w.insert_resource(DisplayedCursor{});
        w.insert_resource(other::PayloadCursorImages{});
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        window = w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    }
    // The tint of the arrow the window shows (its first pixel's blue channel names the stem's place).
    std::optional<uint8_t> shown_tint() {
        // No CursorIcon on the window means that no image has been set so far, which is told apart
        // from a tint of 0, the tint of the first stem.
        const auto* icon = w.get<engine::platform::CursorIcon>(window);
        if (!icon) return std::nullopt;
        return icon->rgba[2];
    }
    static uint8_t tint_of(std::string_view stem) {
        // The place in kCursorStems times 8, the tint this test expects in the art. Places 0 to 31
        // give different bytes (31 × 8 = 248); from 32 on the value would wrap.
        const auto at = std::ranges::find(kCursorStems, stem) - kCursorStems.begin();
        return uint8_t(at * 8);
    }
    // Writes the choice directly, without choose_cursor, and runs one drive, so these tests cover
    // the images alone.
    void show(bool unable, K kind) {
        *w.res_mut<DisplayedCursor>() = DisplayedCursor{unable, kind};
        other::drive(w);
    }
};

TEST(CursorImages, MissingFilesShowTheirStandIns) {
    CursorOver c({"Mail", "UnableMine"});
    // Cleared before setup, since setup reads the files and logs the missing ones. The count below
    // then holds nothing older.
    engine::log::clear_recent();
    other::setup(c.w);
    const auto* images = c.w.res<other::CursorImages>();
    ASSERT_TRUE(images);
    EXPECT_EQ(images->by_stem.size(), 29u);
    size_t warnings = 0;
    for (const auto& line : engine::log::recent())
        if (line.find("missing/undecodable — mode falls back") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2u);

    struct Case {
        bool unable;
        K kind;
        const char* image;
    };
    // Mail has no plain form to fall to and shows the pointer; UnableMine falls to Mine. PickLock
    // falls back although its files were not removed, because it has no unable stem, and Point
    // ignores the flag.
    const Case cases[] = {{true, K::Attack, "UnableAttack"}, {true, K::PickLock, "PickLock"},
                          {false, K::Mail, "Point"},         {true, K::Mine, "Mine"},
                          {true, K::Point, "Point"},         {false, K::Cast, "Cast"}};
    for (const Case& k : cases) {
        c.show(k.unable, k.kind);
        EXPECT_EQ(c.shown_tint(), std::optional<uint8_t>(CursorOver::tint_of(k.image))) << k.image;
    }
}

TEST(CursorImages, WithoutAnyImageTheCursorStays) {
    std::vector<std::string> all(kCursorStems.begin(), kCursorStems.end());
    CursorOver c(all);
    other::setup(c.w);
    c.show(false, K::Attack);
    EXPECT_FALSE(c.shown_tint());
}

TEST(CursorImages, PayloadIconBecomesTheCursor) {
    CursorOver c({});
    other::setup(c.w);
    // 150 copper selects the coin icon the fixture painted. The payload's icon takes precedence
    // over the Attack cursor asked for next.
    c.host->payload = quarnel_app::UiCursorPayload{150, ""};
    c.show(false, K::Attack);
    const auto* icon = c.w.get<engine::platform::CursorIcon>(c.window);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->w, 32u);
    ASSERT_EQ(icon->rgba.size(), 4096u);
    // The 64 × 64 icon shrinks by two, so output column 0 comes from the black half and column 31
    // from the white half.
    EXPECT_EQ(icon->rgba[0], 0);
    EXPECT_EQ(icon->rgba[31 * 4], 255);
    EXPECT_EQ(icon->rgba[3], 255) << "opaque";

    // An icon that does not decode is logged once and the mode cursor shows.
    c.host->payload = quarnel_app::UiCursorPayload{std::nullopt, "Interface\\Icons\\Nowhere"};
    engine::log::clear_recent();
    c.show(false, K::Attack);
    // The payload is still the undecodable one. The path is not warned about a second time, and
    // the shown cursor follows the new kind instead of staying at Attack.
    c.show(false, K::Speak);
    size_t warnings = 0;
    for (const auto& line : engine::log::recent())
        if (line.find("cursor payload icon Interface\\Icons\\Nowhere missing") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(c.shown_tint(), std::optional<uint8_t>(CursorOver::tint_of("Speak")));
}

}  // namespace
}  // namespace cursor_other_test
