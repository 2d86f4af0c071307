// Item tooltips drawn from an id: the whole item when its template is stored, the fallback name
// (asked for) otherwise, and the quest-dialog item with and without an item.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/quest/state.hpp"
#include "render_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::RenderHost;
using testing::RenderLine;
namespace render = tooltip_item::render;

// Leaves a visible tooltip with one stale line, so a test can see lines being removed and the
// frame being hidden. CLEARED is set back to 0 last, so that clears caused by the setup don't
// count.
constexpr const char* kRenderClearedLog = R"(
CLEARED = 0
RenderTip:SetScript("OnTooltipCleared", function() CLEARED = CLEARED + 1 end)
RenderTip:SetOwner(CreateFrame("Frame"), "ANCHOR_NONE")
RenderTip:AddLine("stale")
RenderTip:Show()
CLEARED = 0
)";

// Returns the Step instead of asserting on it, which lets the caller attach the case's name to a
// failure.
Step render_id(RenderHost& host, uint32_t id, std::optional<std::string> name, bool has_quality, uint32_t quality) {
    return host.with_tooltip("RenderTip", [&](lua_State* L, int self) {
        return tooltip_item::render_by_id(L, self, id, name, has_quality, quality);
    });
}

// IsShown gives 1 or nil, so its text is "1" only for a shown frame. A failed evaluation becomes
// an empty string and counts as hidden.
bool render_shown(RenderHost& host) { return host.host.eval_string("tostring(RenderTip:IsShown())").value_or("") == "1"; }

TEST(RenderById, KnownUnknownAndFallback) {
    // For id 7 the passed name and quality differ from the template on purpose, to show that the
    // template wins. For id 8 the quality colours the name only if has_quality is set and the
    // value is a known one: 9 falls back to white.
    struct Case {
        const char* what;
        uint32_t id;
        std::optional<std::string> name;
        bool has_quality;
        uint32_t quality;
        std::vector<RenderLine> lines;
        bool asked;
    };
    const Case cases[] = {
        {"stored template", 7, "Other", true, 0, {{"Rope", render::quality_rgb(1)}}, false},
        {"fallback with its quality", 8, "Gem", true, 3, {{"Gem", render::quality_rgb(3)}}, true},
        {"fallback without quality", 8, "Gem", false, 3, {{"Gem", render::kWhite}}, true},
        {"fallback of quality 9", 8, "Gem", true, 9, {{"Gem", render::kWhite}}, true},
        {"no name", 8, std::nullopt, true, 3, {}, true},
    };
    for (const Case& c : cases) {
        // A new host per case keeps the asks and the CLEARED count of one case out of the next.
        RenderHost host;
        item_stats::ItemTemplateView rope;
        rope.name = "Rope";
        rope.quality = 1;
        host.model()->item_stats->templates[7] = rope;
        ASSERT_TRUE(host.run_ok(kRenderClearedLog));
        // Without this check, the hidden result of the "no name" case could come from a tooltip
        // that was never shown.
        ASSERT_TRUE(render_shown(host));
        ASSERT_TRUE(render_id(host, c.id, c.name, c.has_quality, c.quality)) << c.what;
        EXPECT_EQ(host.lines(), c.lines) << c.what;
        // The handler runs once in every case, even when no line follows. The -1 makes a failed
        // evaluation differ from any real count.
        EXPECT_EQ(host.host.eval_integer("CLEARED").value_or(-1), 1) << c.what;
        EXPECT_EQ(render_shown(host), !c.lines.empty()) << c.what;
        EXPECT_EQ(host.model()->item_stats->template_asks.contains(c.id), c.asked) << c.what;
    }
}

TEST(RenderById, QuestItemViewWithoutItemHidesWithoutClearedHandler) {
    RenderHost host;
    ASSERT_TRUE(host.run_ok(kRenderClearedLog));
    ASSERT_TRUE(render_shown(host));
    const auto quest_item = [&](const std::optional<quest::QuestItemView>& item) {
        return host.with_tooltip("RenderTip", [&](lua_State* L, int self) {
            return tooltip_item::set_quest_item_view(L, self, item);
        });
    };
    // No item still removes the stale line and hides the frame, but by a path that skips the
    // cleared handler, as the count of 0 below shows.
    ASSERT_TRUE(quest_item(std::nullopt));
    EXPECT_TRUE(host.lines().empty());
    EXPECT_FALSE(render_shown(host));
    EXPECT_EQ(host.host.eval_integer("CLEARED").value_or(-1), 0);
    // Item 9 has no template, so its own name and quality are drawn. The final count of 1 belongs
    // to this call alone.
    ASSERT_TRUE(quest_item(quest::QuestItemView{.name = "Pearl", .quality = 2, .item_id = 9}));
    EXPECT_EQ(host.lines(), (std::vector<RenderLine>{{"Pearl", render::quality_rgb(2)}}));
    EXPECT_TRUE(render_shown(host));
    EXPECT_EQ(host.host.eval_integer("CLEARED").value_or(-1), 1);
}

// A wrapper that is no frame is refused before anything is cleared.
TEST(RenderById, WrapperErrorComesFirst) {
    RenderHost host;
    ASSERT_TRUE(host.run_ok("NotAFrame = {}"));
    const Step drawn = host.with_tooltip("NotAFrame", [](lua_State* L, int self) {
        return tooltip_item::render_by_id(L, self, 7, std::string("Rope"), false, 0);
    });
    // Has to stop the test on success, because the next line reads the error of a failed step.
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error().message, "not a quarnel frame/region object (missing T[0] identity)");
    // Id 7 has no template in this host and would have been asked for, so an empty set shows that
    // the call failed before the look-up.
    EXPECT_TRUE(host.model()->item_stats->template_asks.empty());
}

}  // namespace
}  // namespace quarnel_ui::script
