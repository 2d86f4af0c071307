// The tooltip: the lines of an owned ability, passive and the mobility ability (with the installed
// game's phrases and without), and the tooltip system on a headless app: made once, placed under
// the hovered icon and kept inside the window, rebuilt only when the content key changes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/strings.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::skarrow::hud {
namespace {

// Keeps only the left texts, for checks where the right column, colours and sizes do not matter.
std::vector<std::string> lefts(const std::vector<TipLine>& lines) {
    std::vector<std::string> out;
    for (const TipLine& l : lines) out.push_back(l.left);
    return out;
}

// The ability is the only one in the run, so it is found at index 0. The run points at the table's
// entry and holds no copy, which is why the id must exist in the table.
Run run_with(std::string_view ability, std::uint8_t rank) {
    skarrow::Run run;
    run.abilities.push_back(Owned{&data::ability(ability), 0.0f, rank});
    return run;
}

TEST(SkarrowHudTips, AbilityLinesUseTheBuiltInWordingWithoutStrings) {
    const Strings none;
    const auto lines = tip_lines(TipFor::ability(0), run_with("arcane_missiles", 2), none, nullptr);
    ASSERT_TRUE(lines);
    // The size is asserted before any indexing. Eight is the full set: title, range, cast and
    // cooldown, sentence, tags, critical chance, then the next rank's heading and summary.
    ASSERT_EQ(lines->size(), 8u);
    EXPECT_EQ((*lines)[0], (TipLine{"arcane missiles", "Rank 2", tip_dim_grey(), tip_white(), 14}));
    EXPECT_EQ((*lines)[1].right, "22 yd range");
    EXPECT_EQ((*lines)[2].left, "Instant");
    // The line shows the cooldown after rank scaling: 1.9 * 0.93 = 1.767, rounded to 1.8.
    EXPECT_EQ((*lines)[2].right, "1.8 sec cooldown");
    // Damage is 6 * 1.3 = 7.8. The count is still 3 at rank 2, as the next missile comes with rank
    // 3.
    EXPECT_EQ((*lines)[3], (TipLine{"Hits the 3 nearest enemies for 7.8 damage.", std::nullopt, tip_white(), tip_gold(), 12}));
    EXPECT_EQ((*lines)[4].left, data::ability("arcane_missiles").tags().label());
    EXPECT_EQ((*lines)[5].left, "5% chance to critically strike for double damage");
    EXPECT_EQ((*lines)[6].left, "Next rank:");
    // Rank 3 adds a missile: the summary names the next rank's values.
    EXPECT_EQ((*lines)[7].left, "9.6 damage, 4 targets, 1.6 sec cooldown");

    // From rank 3 to 4 the number of missiles does not change, so the summary leaves the targets
    // out and names only what differs: 6 * 1.9 = 11.4 damage and the shorter cooldown.
    const auto third = tip_lines(TipFor::ability(0), run_with("arcane_missiles", 3), none, nullptr);
    EXPECT_EQ(third->back().left, "11.4 damage, 1.5 sec cooldown");
}

TEST(SkarrowHudTips, AbilityLinesQuoteTheInstalledPhrases) {
    Strings s;
    // The phrases are looked up by key, and %s takes the number already formatted, so a whole
    // number shows no decimal.
    s.map = {{"SPELL_RANGE", "Range %s yd"}, {"SPELL_RECAST_TIME_SEC", "%s s recast"}, {"INT_SPELL_DURATION_SEC", "%s s"},
             {"TOOLTIP_TALENT_NEXT_RANK", "Following:"}, {"HONOR_HIGHEST_RANK", "Top rank"}};
    const auto storm = tip_lines(TipFor::ability(0), run_with("ice_storm", 1), s, nullptr);
    ASSERT_TRUE(storm);
    EXPECT_EQ((*storm)[1].right, "Range 20 yd");
    EXPECT_EQ((*storm)[2].right, "9 s recast");
    EXPECT_EQ((*storm)[6].left, "Following:");
    // The summary uses the installed phrases too. Rank 2 turns 7 damage into 9.1, the 7 yd radius
    // into 7.56 and so 7.6, 6 seconds into 6.6, and the 9 second cooldown into 8.37 and so 8.4.
    EXPECT_EQ((*storm)[7].left, "9.1 damage, 7.6 yd, 6.6 s, 8.4 s recast");

    // At the highest rank there is no summary; melee rows say so on the right; a Dot has no crit line.
    const auto top = tip_lines(TipFor::ability(0), run_with("cleave", 8), s, nullptr);
    // The map above has no phrase for melee range, so the built-in wording fills in for that one
    // text while the others stay installed.
    EXPECT_EQ((*top)[1].right, "Melee Range");
    EXPECT_EQ(top->back(), (TipLine{"Top rank", std::nullopt, tip_white(), tip_grey(), 12}));
    // One line for the highest rank replaces both the heading and the summary, so the usual eight
    // lines become seven.
    EXPECT_EQ(top->size(), 7u);
    const auto nova = tip_lines(TipFor::ability(0), run_with("frost_nova", 8), Strings{}, nullptr);
    // This ability has neither a range nor melee wording, so the right side is absent and not an
    // empty string.
    EXPECT_EQ((*nova)[1].right, std::nullopt);
    EXPECT_EQ(nova->back().left, "Highest rank");
    const auto shield = tip_lines(TipFor::ability(0), run_with("power_word_shield", 1), Strings{}, nullptr);
    // The shield has no critical chance line, so the heading moves up from index 6 to 5.
    EXPECT_EQ(lefts(*shield)[5], "Next rank:");
    EXPECT_EQ(shield->back().left, "39 absorbed, 11 sec, 13 sec cooldown");
}

TEST(SkarrowHudTips, PassiveAndMobilityLines) {
    skarrow::Run run;
    run.passives.push_back(OwnedPassive{&data::PASSIVES[0], 1});
    const auto might = tip_lines(TipFor::passive(0), run, Strings{}, nullptr);
    ASSERT_TRUE(might);
    // The amount grows by 10% a rank, hence 20% in the preview. The total of 110% follows from the
    // owned passive alone, since nothing else in this run has been set.
    EXPECT_EQ(lefts(*might), (std::vector<std::string>{"Blessing of Might", "Increases all damage you deal by 10%.",
                                                        "Damage dealt: 110%", "Next rank:",
                                                        "Increases all damage you deal by 20%."}));
    EXPECT_EQ((*might)[0].right, "Rank 1");
    // Rank 5 is the highest for this passive: heading and preview give way to a single line, and
    // five lines become four.
    run.passives[0].rank = 5;
    const auto top = tip_lines(TipFor::passive(0), run, Strings{}, nullptr);
    EXPECT_EQ(top->size(), 4u);
    EXPECT_EQ(top->back().left, "Highest rank");

    // The mobility ability comes with level 5; before that, and past the lists, there are no lines.
    EXPECT_EQ(tip_lines(TipFor::mobility(), run, Strings{}, nullptr), std::nullopt);
    // The run holds one passive and no abilities, so index 1 here and index 0 below are both past
    // the end. They must give no value instead of an empty list.
    EXPECT_EQ(tip_lines(TipFor::passive(1), run, Strings{}, nullptr), std::nullopt);
    EXPECT_EQ(tip_lines(TipFor::ability(0), run, Strings{}, nullptr), std::nullopt);
    run.level = 5;
    const auto mobility = tip_lines(TipFor::mobility(), run, Strings{}, nullptr);
    ASSERT_TRUE(mobility);
    ASSERT_EQ(mobility->size(), 3u);
    // Name, cooldown and text are read from the run's own mobility, so the test does not depend on
    // which one the default hero has.
    EXPECT_EQ((*mobility)[0].left, run.mobility()->name);
    EXPECT_EQ((*mobility)[1].right, num(run.mobility()->cooldown) + " sec cooldown");
    EXPECT_EQ((*mobility)[2].left, run.mobility()->text);
}

TEST(SkarrowHudTips, TheBoxStaysInsideTheWindow) {
    struct Case {
        glm::vec2 centre, size;
        float inverse;
        glm::vec2 box, window;
        std::pair<float, float> want;
    };
    // The box starts at the icon's left edge, 4 below its bottom: 120 - 20 = 100 and 320 + 20 + 4
    // = 344. Centre and size are multiplied by the inverse scale first, so the second row gives
    // the same place. Near the right edge 980 + 200 passes 1024 and the box moves to 1024 - 200 =
    // 824. A box larger than the window stops at 0 and never goes negative. With a window of zero
    // size nothing is limited, otherwise the box would be forced into the corner.
    const std::vector<Case> cases = {
        {{120, 320}, {40, 40}, 1, {200, 100}, {1024, 768}, {100, 344}},
        {{240, 640}, {80, 80}, 0.5f, {200, 100}, {1024, 768}, {100, 344}},  // physical pixels at twice the scale
        {{1000, 300}, {40, 40}, 1, {200, 100}, {1024, 768}, {824, 324}},     // right edge: moves left
        {{100, 740}, {40, 40}, 1, {200, 100}, {1024, 768}, {80, 668}},      // bottom edge: moves up
        {{1000, 740}, {40, 40}, 1, {2000, 1000}, {1024, 768}, {0, 0}},      // larger than the window
        {{1000, 740}, {40, 40}, 1, {200, 100}, {0, 0}, {980, 764}},         // no window known yet
    };
    for (const Case& c : cases) EXPECT_EQ(tooltip_place(c.centre, c.size, c.inverse, c.box, c.window), c.want) << c.centre.x;
}

// The tooltip system alone on a headless app, over an installation without tooltip art.
struct TipApp {
    // The chain is declared before the app, so it is destroyed after it and outlives the assets
    // resource built on it.
    quarnel_fixtures::MemoryChain chain;
    engine::App app;
    engine::Entity icon_a, icon_b;

    TipApp() {
        // One unrelated file gives a working archive in which the search for tooltip art finds
        // nothing.
        chain.archive("interface.MPQ", {{"Interface\\Other.txt", quarnel_fixtures::text_bytes("x")}});
        // The hooks go in before anything is spawned, because rows() reads the child list that
        // they maintain.
        engine::install_hierarchy_hooks(app.world());
        app.insert_resource(engine::State<Phase>{Phase::Playing});
        Run run = run_with("frostbolt", 1);
        run.abilities.push_back(Owned{&data::ability("frostbolt"), 0.0f, 1});
        app.insert_resource(std::move(run));
        app.insert_resource(Strings{});
        app.insert_resource(HudFont{std::string(FRIZQT)});
        app.insert_resource(engine::Assets<engine::Image>{});
        app.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        app.insert_resource(engine::UiViewport{{0, 0}, {1024, 768}, 1, true});
        app.add_systems(engine::Update, make_icon_tooltip());
        // Both icons name ability 0, so their content is the same and only their position differs.
        icon_a = spawn_icon(TipFor::ability(0), {100, 500});
        icon_b = spawn_icon(TipFor::ability(0), {300, 500});
    }
    engine::World& w() { return app.world(); }
    engine::Entity spawn_icon(TipFor tip, glm::vec2 at) {
        engine::ComputedNode c;
        // The position is the icon's top left corner, while tooltip_place takes a centre. An icon
        // at (100, 500) therefore puts the box at x 100 and y 500 + 40 + 4 = 544.
        c.position = at;
        c.size = {40, 40};
        return w().spawn(engine::Interaction::None, tip, c);
    }
    // Sets the state directly, as no pointer input runs in this app.
    void hover(engine::Entity icon, engine::Interaction i) { *w().get_mut<engine::Interaction>(icon) = i; }
    // Each call also checks that exactly one box exists, so a system that made a new one every
    // frame would fail here.
    engine::Entity box() {
        auto boxes = w().query<engine::Entity, engine::With<GameTooltip>>();
        std::vector<engine::Entity> found;
        for (auto [e] : boxes) found.push_back(e);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? engine::Entity{} : found[0];
    }
    engine::Entity body() {
        auto bodies = w().query<engine::Entity, engine::With<TipBody>>();
        for (auto [e] : bodies) return e;
        return engine::Entity{};
    }
    // A body without rows may have no child list at all, which counts as empty.
    std::vector<engine::Entity> rows() {
        const auto* c = w().get<engine::Children>(body());
        return c ? c->to_vector() : std::vector<engine::Entity>{};
    }
    engine::Visibility visibility() { return *w().get<engine::Visibility>(box()); }
    std::pair<engine::Val, engine::Val> place() {
        const auto* n = w().get<engine::Node>(box());
        return {n->left, n->top};
    }
};

TEST(SkarrowHudTips, TheBoxIsMadeOnceAndShowsTheHoveredIconOneFrameAfterItsRowsAreBuilt) {
    TipApp t;
    t.app.update();
    // The second frame would reveal a box made twice.
    t.app.update();
    ASSERT_NE(t.body(), engine::Entity{});
    EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
    // No tooltip art in this installation: the plain box colour.
    ASSERT_TRUE(t.w().get<engine::BackgroundColor>(t.box()));
    EXPECT_TRUE(t.rows().empty());

    t.hover(t.icon_a, engine::Interaction::Hovered);
    t.app.update();
    EXPECT_EQ(t.place(), std::pair(engine::Val::px(100), engine::Val::px(544)));
    EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
    // The entities are kept, not just their number: equal entities later mean that the rows were
    // left alone, different ones that they were rebuilt.
    const auto rows = t.rows();
    EXPECT_EQ(rows.size(), 8u);
    t.app.update();
    EXPECT_EQ(t.visibility(), engine::Visibility::Inherited);

    // Another icon with the same content: the rows stay, the box moves.
    t.hover(t.icon_a, engine::Interaction::None);
    // A pressed icon counts as hovered, so the tooltip stays while the button is down.
    t.hover(t.icon_b, engine::Interaction::Pressed);
    t.app.update();
    EXPECT_EQ(t.rows(), rows);
    EXPECT_EQ(t.place().first, engine::Val::px(300));
    EXPECT_EQ(t.visibility(), engine::Visibility::Inherited);

    // A new loadout rebuilds the rows under the resting pointer.
    t.w().res_mut<skarrow::Run>()->loadout_rev += 1;
    // The revision is part of the content key, so raising it rebuilds the rows even though the
    // text is the same, and the box hides again for one frame.
    t.app.update();
    EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
    EXPECT_NE(t.rows(), rows);
    t.app.update();
    EXPECT_EQ(t.visibility(), engine::Visibility::Inherited);

    // A stale index keeps the rows and the visibility for that frame.
    const auto kept = t.rows();
    *t.w().get_mut<TipFor>(t.icon_b) = TipFor::ability(7);
    // The run owns two abilities, so index 7 yields no lines, and the system leaves the box as it
    // was.
    t.app.update();
    EXPECT_EQ(t.rows(), kept);
    EXPECT_EQ(t.visibility(), engine::Visibility::Inherited);

    // In the menu nothing shows.
    *t.w().get_mut<TipFor>(t.icon_b) = TipFor::ability(0);
    t.w().res_mut<engine::State<Phase>>()->current = Phase::Menu;
    t.app.update();
    EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
    // A second frame tells a lasting hide from the one-frame hide after a rebuild, with the icon
    // still pressed.
    t.app.update();
    EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
}

TEST(SkarrowHudTips, ABoxNearTheRightOrBottomEdgeMovesBackInside) {
    TipApp t;
    // The box is made by the first update, so it must run before a size can be put on it.
    t.app.update();
    // The box as the layout measured it.
    engine::ComputedNode measured;
    measured.size = {300, 120};
    t.w().insert(t.box(), measured);
    *t.w().get_mut<engine::ComputedNode>(t.icon_a) = [] {
        engine::ComputedNode c;
        c.position = {1000, 700};
        c.size = {40, 40};
        return c;
    }();
    t.hover(t.icon_a, engine::Interaction::Hovered);
    t.app.update();
    // Below the icon the box would start at (1000, 744). Being 300 by 120 it would leave the
    // window on both axes, so it moves to (724, 648).
    EXPECT_EQ(t.place(), std::pair(engine::Val::px(1024 - 300), engine::Val::px(768 - 120)));
}

}  // namespace
}  // namespace quarnel_app::skarrow::hud
