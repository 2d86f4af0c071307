// The glue art set over the fixture installation's glue textures: everything loads with its size,
// once; a missing or misshapen file leaves its entry (or its whole group, when the member is
// required) empty and the rest in place, as the two summary lines report.
#include "quarnel_app/screens/glue/art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/data_names.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/installation/glue_art_files.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::glue::art {
namespace {

using add_material::AddUiMaterial;

// The glue textures of the fixture installation, less the missing ones and with some replaced.
struct ArtOver {
    quarnel_fixtures::MemoryChain chain;
    quarnel_assets::WorldAssets assets;
    engine::World w;
    // Its entries refer to assets stored in w, so they can be looked up only through this
    // fixture's own world.
    GlueArt art;
    std::vector<std::string> lines;  // the summary lines of the load

    // The two lists name files differently: missing takes paths without the extension, replaced
    // takes full names ending in ".blp".
    explicit ArtOver(const std::vector<std::string>& missing = {},
                     std::vector<quarnel_fixtures::NamedBytes> replaced = {}) {
        auto files = quarnel_fixtures::installation::glue_art_files();
        // The fixture's copy of a replaced file is taken out as well, so the archive holds one
        // entry of that name. This has to come before the loop below, which moves the names out of
        // replaced.
        std::erase_if(files, [&](const auto& f) {
            return std::ranges::any_of(missing, [&](const std::string& m) { return f.first == m + ".blp"; }) ||
                   std::ranges::any_of(replaced, [&](const auto& r) { return f.first == r.first; });
        });
        for (auto& r : replaced) files.push_back(std::move(r));
        chain.archive("interface.MPQ", std::move(files));
        assets = quarnel_assets::WorldAssets(chain.shared());
        // Both asset stores must exist before load(), because images() and overlays() dereference
        // the resource unchecked.
        engine::init_asset<engine::Image>(w);
        engine::init_asset<AddUiMaterial>(w);
        load();
    }
    // Can be called again on the same art. The log is emptied first, so lines holds what this call
    // reported and nothing from an earlier one. The level is raised to Debug for the load alone,
    // and the filter saved beforehand is put back afterwards.
    void load() {
        const engine::log::Filter before = engine::log::filter();
        engine::log::set_level(engine::log::Level::Debug);
        engine::log::clear_recent();
        art.ensure_loaded(assets, images(), overlays());
        lines.clear();
        // Warnings about a single file carry the same prefix but contain " is ", as in "... is
        // 64x16, not an 8-cell edge strip". Leaving them out keeps just the two summaries, so a
        // new summary wording must avoid that word.
        for (const auto& line : engine::log::recent())
            if (line.find("glue art: ") != std::string::npos && line.find(" is ") == std::string::npos) lines.push_back(line);
        engine::log::set_filter(before);
    }
    engine::Assets<engine::Image>& images() { return *w.res_mut<engine::Assets<engine::Image>>(); }
    engine::Assets<AddUiMaterial>& overlays() { return *w.res_mut<engine::Assets<AddUiMaterial>>(); }
    // Dereferences the entry and the lookup, so it is meant for overlays that did load.
    const AddUiMaterial& overlay(const Overlay& o) { return *overlays().get(*o); }
    // Counts the entries printed as false over both summary lines, so "droparrow false/false"
    // counts as two.
    size_t reported_empty() const {
        size_t n = 0;
        for (const auto& line : lines)
            for (size_t at = line.find("false"); at != std::string::npos; at = line.find("false", at + 1)) ++n;
        return n;
    }
};

TEST(GlueArt, LoadsEverythingOnceWithItsSizeAndRectangle) {
    ArtOver a;
    // An assertion and not an expectation, since the lines are indexed right after.
    ASSERT_EQ(a.lines.size(), 2u);
    EXPECT_NE(a.lines[0].find("glue art: addonlist set \u2014 helpframe true header true close true droparrow "
                              "true/true questhl true titlehl true greycheck true tipborder true scrolltrack true "
                              "coltabs true tabhl true sortarrow true realmtabs true/true"),
              std::string::npos)
        << a.lines[0];
    EXPECT_NE(a.lines[1].find("glue art: races true classes true gender true factions true banners true hilight "
                              "true logo true arrows true/true button true/true/true/true tower true/true shadow "
                              "true label true rotate true/true mousehl true borders true/true bg true scroll true "
                              "sel-hi true dialog true/true/true chatinput true/true publisher true check true"),
              std::string::npos)
        << a.lines[1];
    const GlueArt& art = a.art;
    // Sizes come from the decoded images.
    EXPECT_EQ(art.button_up->size, glm::vec2(128, 32));
    EXPECT_EQ(art.gender->size, glm::vec2(64, 32));
    EXPECT_EQ(art.chat_input_right->size, glm::vec2(16, 32));
    EXPECT_EQ(art.scroll->knob.size, glm::vec2(16, 16));
    EXPECT_EQ(art.scroll->up.size, glm::vec2(32, 32));
    EXPECT_EQ(art.help_frame->top_right.size, glm::vec2(32, 32));
    EXPECT_EQ(art.realm_tab_inactive->size, glm::vec2(64, 32));
    // Overlays take (left, right, top, bottom) as (u min, v min, u max, v max) of their texture.
    EXPECT_EQ(a.overlay(art.button_highlight).rect, glm::vec4(0, 0, 0.625f, 0.6875f));
    EXPECT_EQ(a.overlay(art.scroll->down.highlight).rect, glm::vec4(0.25f, 0.25f, 0.75f, 0.75f));
    EXPECT_EQ(a.overlay(art.hilight).rect, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(a.images().get(a.overlay(art.button_highlight).texture)->size(), glm::uvec2(128, 32));
    // Border strips are cut into their cells: 128 × 16 gives 16-pixel cells, the dialog's 256 × 32 32.
    EXPECT_EQ(a.images().get(art.tooltip_edges->images[0])->size(), glm::uvec2(16, 16));
    EXPECT_EQ(a.images().get(art.dialog_edges->images[7])->size(), glm::uvec2(32, 32));

    // A second screen's call loads nothing and says nothing.
    const size_t images = a.images().len(), overlays = a.overlays().len();
    a.load();
    EXPECT_TRUE(a.lines.empty());
    EXPECT_EQ(a.images().len(), images);
    EXPECT_EQ(a.overlays().len(), overlays);
}

// An optional member that is missing leaves its group in place with that member empty, and the
// summary still says true. A required one empties the whole group, and this can climb: without its
// highlight the scroll-up button is incomplete, and without that button so is the scroll bar.
// Whether a member is required depends on the group: the arrow does without its down image, the
// close button does not.
TEST(GlueArt, AMissingFileEmptiesItsEntryOrItsGroupAndNothingElse) {
    const std::string scroll_up = "Interface\\Buttons\\UI-ScrollBar-ScrollUpButton-";
    struct Case {
        const char* what;
        std::vector<std::string> missing;
        // Most of these also check a neighbouring entry or member, to show that the loss went no
        // further.
        std::function<bool(const GlueArt&)> holds;
        const char* reported;
        // The number of false entries expected over both summaries. It catches a loss that spreads
        // to an entry which holds does not look at.
        size_t empty_entries;
    };
    const std::vector<Case> cases = {
        {"left arrow's down image (optional)",
         {"Interface\\Glues\\Common\\Glue-LeftArrow-Button-Down"},
         [](const GlueArt& a) { return a.arrow_left && !a.arrow_left->down && a.arrow_left->highlight; },
         "arrows true/true", 0},
        {"left arrow's up image (required)",
         {"Interface\\Glues\\Common\\Glue-LeftArrow-Button-Up"},
         [](const GlueArt& a) { return !a.arrow_left && a.arrow_right; }, "arrows false/true", 1},
        {"scroll knob (required)",
         {"Interface\\Buttons\\UI-ScrollBar-Knob"},
         [](const GlueArt& a) { return !a.scroll; }, "scroll false", 1},
        {"trainer scroll bar (optional)",
         {"Interface\\ClassTrainerFrame\\UI-ClassTrainer-ScrollBar"},
         [](const GlueArt& a) { return a.scroll && !a.scroll->trainer_bar && a.scroll->track_top; }, "scroll true", 0},
        {"scroll-up button's highlight (required by the button)",
         {scroll_up + "Highlight"},
         [](const GlueArt& a) { return !a.scroll; }, "scroll false", 1},
        {"check box highlight (optional)",
         {"Interface\\Buttons\\UI-CheckBox-Highlight"},
         [](const GlueArt& a) { return a.check && !a.check->highlight; }, "check true", 0},
        {"check mark (required)",
         {"Interface\\Buttons\\UI-CheckBox-Check"},
         [](const GlueArt& a) { return !a.check && a.grey_check; }, "check false", 1},
        {"help frame's last piece (all required)",
         {"Interface\\HelpFrame\\HelpFrame-BotRight"},
         [](const GlueArt& a) { return !a.help_frame; }, "helpframe false", 1},
        {"close button's down image",
         {"Interface\\Buttons\\UI-Panel-MinimizeButton-Down"},
         [](const GlueArt& a) { return !a.close; }, "close false", 1},
        {"panel button highlight",
         {"Interface\\Glues\\Common\\Glue-Panel-Button-Highlight"},
         [](const GlueArt& a) { return !a.button_highlight && a.button_up; }, "button true/true/true/false", 1},
        {"dialog border strip",
         {"Interface\\DialogFrame\\UI-DialogBox-Border"},
         [](const GlueArt& a) { return !a.dialog_edges && a.dialog_bg; }, "dialog false/true/true", 1},
        {"the two drop arrows",
         {"Interface\\ChatFrame\\UI-ChatIcon-ScrollDown-Up", "Interface\\ChatFrame\\UI-ChatIcon-ScrollDown-Down"},
         [](const GlueArt& a) { return !a.drop_arrow_up && !a.drop_arrow_down; }, "droparrow false/false", 2},
        {"the logo named from the game's tag",
         {quarnel_formats::data_names::glue_logo_texture()},
         [](const GlueArt& a) { return !a.logo && a.publisher_logo; }, "logo false", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArtOver a(c.missing);
        ASSERT_EQ(a.lines.size(), 2u);
        EXPECT_TRUE(c.holds(a.art));
        // The two lines are joined because the entry may stand in either of them.
        EXPECT_NE((a.lines[0] + a.lines[1]).find(c.reported), std::string::npos) << a.lines[0] << "\n" << a.lines[1];
        EXPECT_EQ(a.reported_empty(), c.empty_entries) << a.lines[0] << "\n" << a.lines[1];
    }
}

// The replacement is a readable image of the wrong shape: 64 / 16 gives four cells where eight are
// needed. It is therefore refused by its size, with a warning naming that size, while the other
// tooltip border, which comes from its own file, still loads.
TEST(GlueArt, ABorderFileThatIsNoEdgeStripLeavesItsSetEmptyWithAWarning) {
    const std::string path = "Interface\\Tooltips\\UI-Tooltip-Border.blp";
    ArtOver a({}, {{path, quarnel_fixtures::BlpWriter::raw_bgra(64, 16, false).bytes()}});
    EXPECT_FALSE(a.art.tooltip_edges);
    EXPECT_TRUE(a.art.glue_tooltip_edges);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("glue art: Interface\\Tooltips\\UI-Tooltip-Border is 64x16, not an 8-cell edge strip"), 1u);
    EXPECT_EQ(a.reported_empty(), 1u);
}

// The coordinates come in as left, right, top, bottom, and the result is a minimum and a maximum
// corner. On a 128 × 32 image, right 0.625 is 80 pixels and bottom 0.6875 is 22. In the mirrored
// case 1 and 0.5 give 64 to 128 across, and 0.75 and 0.25 give 8 to 24 down, so the mirroring
// itself is not kept in the rectangle.
TEST(GlueArt, TextureCoordinatesBecomePixelRectangles) {
    struct Case {
        float l, r, t, b;
        engine::URect want;
    };
    const Case cases[] = {
        {0, 1, 0, 1, {{0, 0}, {128, 32}}},
        {0, 0.625f, 0, 0.6875f, {{0, 0}, {80, 22}}},
        {1, 0.5f, 0.75f, 0.25f, {{64, 8}, {128, 24}}},  // mirrored pairs: the smaller value is the minimum
    };
    for (const Case& c : cases) EXPECT_EQ(tc_rect(128, 32, c.l, c.r, c.t, c.b), c.want) << c.l << " " << c.r << " " << c.t << " " << c.b;
}

}  // namespace
}  // namespace quarnel_app::glue::art
