// The level-up card screen on a headless app with a fixed frame time: entering LevelUp deals the
// drawn offer into the level-up row; a digit key, a click on an entered card or the cursor keys with
// Enter start the pick animation, and the card applies only when that animation has played; the
// last level hands back to play and takes the cards away, a further level deals the next offer.
// The cases name only the fields that matter to them; g++ 12 warns about every field a designated
// initialiser leaves at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/cards.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"

namespace arena_skarrow_cards_screen_test_file {

namespace {

using namespace std::chrono_literals;
using namespace quarnel_app::skarrow;
using input::MenuCommand;
using input::MenuKind;

struct Screen {
    engine::App app;
    engine::Entity row;
    engine::Entity rays;
    float frame_time;

    explicit Screen(std::uint32_t levels = 1, std::chrono::milliseconds frame_ms = 20ms)
        : frame_time(std::chrono::duration<float>(frame_ms).count()) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(frame_ms));
        app.add_plugin(engine::HierarchyPlugin{});
        app.init_state(Phase::Playing);
        Run run;
        run.abilities.push_back(Owned{&data::ability(run.class_->start), 1.0f, 1});
        run.pending_levels = levels;
        app.insert_resource(std::move(run));
        app.insert_resource(Rng{77});
        app.insert_resource(Offer{});
        app.insert_resource(PendingPick{});
        app.insert_resource(CardCursor{});
        app.insert_resource(input::Actions{});
        app.add_systems(engine::OnEnter(Phase::LevelUp), hud::make_roll_offer());
        app.add_systems(engine::Update,
                        engine::group(cards::make_deal_cards(), cards::make_choose_card(), cards::make_animate_cards()).chain());
        row = w().spawn(engine::Node{}, hud::OfferRow{});
        rays = w().spawn(engine::Node{}, engine::UiTransform{}, cards::Rays{});
        frame();
        w().res_mut<engine::NextState<Phase>>()->set(Phase::LevelUp);
        frame();
    }
    engine::World& w() { return app.world(); }
    void frame(input::Actions actions = {}) {
        *w().res_mut<input::Actions>() = std::move(actions);
        app.update();
    }
    void frames(float seconds) {
        for (float t = 0; t < seconds; t += frame_time) frame();
    }
    Phase phase() { return w().res<engine::State<Phase>>()->current; }
    float now() { return w().res<engine::RealTime>()->elapsed_secs(); }
    // Runs one frame; the cards whose C that frame wrote.
    template <class C>
    std::size_t written(input::Actions actions = {}) {
        std::size_t n = 0;
        const auto probe = w().register_system(
            "probe", [&n](engine::Query<engine::Entity, engine::With<cards::Card>, engine::Changed<C>> q) { n = q.count(); });
        EXPECT_TRUE(w().run_system(probe));
        frame(std::move(actions));
        EXPECT_TRUE(w().run_system(probe));
        w().unregister_system(probe);
        return n;
    }
    const Run& run() { return *w().res<Run>(); }
    std::optional<PendingPick::Held> pending() { return w().res<PendingPick>()->pick; }
    std::size_t cursor() { return w().res<CardCursor>()->index; }
    // The dealt cards in row order.
    std::vector<engine::Entity> cards() {
        std::vector<engine::Entity> out;
        if (const auto* kids = w().get<engine::Children>(row))
            for (engine::Entity e : *kids)
                if (w().get<cards::Card>(e)) out.push_back(e);
        return out;
    }
};

input::Actions digits(std::vector<std::uint8_t> d) {
    input::Actions a;
    a.digits = std::move(d);
    return a;
}

TEST(CardScreen, EnteringTheLevelUpDealsTheOfferLeftToRightHiddenAtTheirFirstPose) {
    Screen s;
    ASSERT_EQ(s.phase(), Phase::LevelUp);
    const Offer& offer = *s.w().res<Offer>();
    ASSERT_EQ(offer.cards.size(), 3u);
    const auto dealt = s.cards();
    ASSERT_EQ(dealt.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const auto* card = s.w().get<cards::Card>(dealt[k]);
        EXPECT_EQ(card->index, k);
        EXPECT_EQ(card->rarity, cards::rarity(offer.cards[k], s.run()));
        EXPECT_NE(s.w().get<engine::Children>(dealt[k]), nullptr) << "the card has its face, texts and sweep";
    }
    // The cards come in one after another: after 0.1 s the first shows, the third does not yet.
    s.frames(0.1f);
    EXPECT_EQ(*s.w().get<engine::Visibility>(dealt[0]), engine::Visibility::Inherited);
    EXPECT_EQ(*s.w().get<engine::Visibility>(dealt[2]), engine::Visibility::Hidden);
}

// A frame counts for at most 0.05 s: at 50 frames a second the three cards stand in place, full
// size and upright 0.6 s after the deal (the last one's entrance ends at 0.56 s) and a chosen card
// applies 0.28 s after the key; a 0.5 s frame moves the entrance and the pending pick by 0.05 s
// only, so the pick applies on the sixth such frame.
TEST(CardScreen, AFrameAdvancesTheCardsByAtMostAFiftiethOfASecond) {
    {
        Screen s;
        s.frames(0.6f - s.frame_time);  // the deal's frame was the first
        const auto dealt = s.cards();
        ASSERT_EQ(dealt.size(), 3u);
        for (std::size_t k = 0; k < dealt.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(*s.w().get<engine::Visibility>(dealt[k]), engine::Visibility::Inherited);
            EXPECT_GE(s.w().get<cards::Card>(dealt[k])->appear, 0.38f);
            const auto& pose = *s.w().get<engine::UiTransform>(dealt[k]);
            EXPECT_LT(std::abs(pose.translation.y), 20.0f) << "in place but for the bob and the cursor's rise";
            EXPECT_GT(pose.scale.x, 0.99f);
            EXPECT_LT(std::abs(glm::degrees(pose.rotation)), 0.5f);
        }
        s.frame(digits({0}));
        ASSERT_TRUE(s.pending());
        s.frames(0.3f);
        EXPECT_FALSE(s.pending());
        EXPECT_EQ(s.phase(), Phase::Playing);
    }
    Screen s(1, 500ms);
    const auto dealt = s.cards();
    ASSERT_EQ(dealt.size(), 3u);
    const float before = s.w().get<cards::Card>(dealt[0])->appear;
    s.frame();
    EXPECT_NEAR(s.w().get<cards::Card>(dealt[0])->appear - before, 0.05f, 1e-5f);
    s.frame(digits({0}));
    ASSERT_TRUE(s.pending());
    EXPECT_NEAR(s.pending()->seconds, 0.05f, 1e-5f);
    for (int k = 0; k < 4; ++k) s.frame();
    ASSERT_TRUE(s.pending()) << "five long frames are 0.25 s of the pick";
    EXPECT_NEAR(s.pending()->seconds, 0.25f, 1e-5f);
    s.frame();
    EXPECT_FALSE(s.pending());
    s.frame();
    EXPECT_EQ(s.phase(), Phase::Playing);
}

TEST(CardScreen, ADigitKeyPicksItsCardOnlyOnceThePickAnimationHasPlayed) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> digits;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {"key 2", {1}, 1},
        {"keys 1 and 3 together: the highest card", {2, 0}, 2},
        {"key 5 is no card", {4}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        const Offer before = *s.w().res<Offer>();
        s.frame(digits(c.digits));
        if (!c.chosen) {
            EXPECT_FALSE(s.pending());
            continue;
        }
        ASSERT_TRUE(s.pending());
        EXPECT_EQ(s.pending()->index, *c.chosen);
        // While the card rises nothing is applied, and further keys are not taken.
        s.frame(digits({0}));
        s.frames(0.2f);
        EXPECT_EQ(s.pending()->index, *c.chosen);
        EXPECT_EQ(s.run().loadout_rev, 0u);
        EXPECT_EQ(s.phase(), Phase::LevelUp);
        s.frames(0.1f);
        EXPECT_FALSE(s.pending());
        EXPECT_EQ(s.run().loadout_rev, 1u);
        EXPECT_EQ(s.phase(), Phase::Playing);
        // The chosen card is the one applied: an owned spell's rank, or a new spell or talent.
        const Choice taken = before.cards[*c.chosen];
        if (taken.kind == Choice::Kind::AbilityRank) {
            EXPECT_EQ(s.run().abilities[0].rank, 2);
        } else if (taken.kind == Choice::Kind::NewAbility) {
            EXPECT_EQ(s.run().abilities.back().def, taken.ability);
        } else if (taken.kind == Choice::Kind::NewPassive) {
            EXPECT_EQ(s.run().passives.back().def, taken.passive);
        }
        s.frame();
        EXPECT_TRUE(s.cards().empty()) << "the emptied offer takes the cards away";
    }
}

TEST(CardScreen, AClickCountsOnlyOnACardWhoseEntranceHasEnded) {
    Screen s;
    const auto dealt = s.cards();
    *s.w().get_mut<engine::Interaction>(dealt[2]) = engine::Interaction::Pressed;
    s.frame();
    EXPECT_FALSE(s.pending()) << "the third card is still coming in";
    *s.w().get_mut<engine::Interaction>(dealt[2]) = engine::Interaction::None;
    s.frames(0.6f);
    *s.w().get_mut<engine::Interaction>(dealt[2]) = engine::Interaction::Pressed;
    s.frame();
    ASSERT_TRUE(s.pending());
    EXPECT_EQ(s.pending()->index, 2u);
}

TEST(CardScreen, AKeyOverridesAClickInTheSameFrame) {
    Screen s;
    s.frames(0.6f);
    *s.w().get_mut<engine::Interaction>(s.cards()[2]) = engine::Interaction::Pressed;
    s.frame(digits({0}));
    ASSERT_TRUE(s.pending());
    EXPECT_EQ(s.pending()->index, 0u);
}

TEST(CardScreen, TheCursorMovesLeftAndRightWithinTheCardsAndEnterTakesItsCard) {
    Screen s;
    input::Actions a;
    a.menu_commands = {{MenuKind::Right, 0}, {MenuKind::Right, 0}, {MenuKind::Right, 0}, {MenuKind::Up, 0}, {MenuKind::Down, 0}};
    s.frame(a);
    EXPECT_EQ(s.cursor(), 2u);
    a.menu_commands = {{MenuKind::Left, 0}};
    s.frame(a);
    EXPECT_EQ(s.cursor(), 1u);
    EXPECT_FALSE(s.pending());
    input::Actions enter;
    enter.confirm = true;
    s.frame(enter);
    ASSERT_TRUE(s.pending());
    EXPECT_EQ(s.pending()->index, 1u);
    // With a key in the same frame, the key's card is taken rather than the cursor's.
    Screen t;
    input::Actions both = digits({2});
    both.confirm = true;
    t.frame(both);
    ASSERT_TRUE(t.pending());
    EXPECT_EQ(t.pending()->index, 2u);
}

TEST(CardScreen, AFurtherLevelDealsTheNextOfferAndLeavingResetsCursorAndPick) {
    Screen s(2);
    const auto first = s.cards();
    input::Actions right;
    right.menu_commands = {{MenuKind::Right, 0}};
    s.frame(right);
    s.frame(digits({0}));
    for (int i = 0; i < 30 && s.pending(); ++i) s.frame();
    ASSERT_FALSE(s.pending());
    EXPECT_EQ(s.phase(), Phase::LevelUp);
    EXPECT_EQ(s.run().pending_levels, 1u);
    s.frame();
    const auto next = s.cards();
    ASSERT_EQ(next.size(), 3u);
    for (engine::Entity e : first) EXPECT_FALSE(s.w().alive(e));
    EXPECT_EQ(s.w().get<cards::Card>(next[0])->appear, s.frame_time) << "the new cards enter afresh";
    // A pick under way when the phase changes is dropped, and the cursor goes home.
    s.frame(digits({1}));
    ASSERT_TRUE(s.pending());
    s.w().res_mut<engine::NextState<Phase>>()->set(Phase::Paused);
    s.frame();
    s.frame();
    EXPECT_FALSE(s.pending());
    EXPECT_EQ(s.cursor(), 0u);
    EXPECT_EQ(s.run().pending_levels, 1u);
}

template <class C>
std::optional<engine::Entity> child_with(engine::World& w, engine::Entity parent) {
    for (engine::Entity e : engine::descendants(w, parent))
        if (w.get<C>(e)) return e;
    return std::nullopt;
}

// The level-up panel's hint line is one text, whatever the number of cards an offer deals.
TEST(CardScreen, TheHintLineIsTheSameWhateverTheNumberOfCardsDealt) {
    Screen s;
    engine::despawn_recursive(s.w(), s.row);  // the panel's own row takes the cards
    const engine::Entity level = s.w().spawn(hud::LevelUpRoot{}, engine::Node{});
    const hud::HudFont font{std::string(hud::FRIZQT)};
    ASSERT_TRUE(s.w().run_system(
        s.w().register_system("build", [&](engine::Commands c) { hud::build_level_up_panel(c, level, font); })));
    for (const std::size_t n : {1u, 2u, 3u, 1u}) {
        SCOPED_TRACE(n);
        s.w().res_mut<Offer>()->cards.assign(n, Choice::healthstone());
        s.frame();
        std::vector<std::string> hints;
        std::size_t cards = 0;
        for (engine::Entity e : engine::descendants(s.w(), level)) {
            cards += s.w().get<cards::Card>(e) != nullptr;
            if (const auto* t = s.w().get<engine::Text>(e); t && !t->spans.empty() && t->spans[0].text.starts_with("Click"))
                hints.push_back(t->spans[0].text);
        }
        EXPECT_EQ(cards, n);
        EXPECT_EQ(hints, (std::vector<std::string>{"Click a card, or press 1, 2 or 3"}));
    }
}

TEST(CardScreen, ADealtCardCarriesItsShadowsBandsTurnedSweepAndDarkIcon) {
    using quarnel_app::glue::widgets::srgb;
    Screen s;
    const auto dealt = s.cards();
    ASSERT_EQ(dealt.size(), 3u);
    // The third card has not begun its entrance: drawn at its first pose.
    const auto* first = s.w().get<engine::UiTransform>(dealt[2]);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->translation.y, 260.0f, 1.5f);
    EXPECT_EQ(first->scale, glm::vec2(0.6f));
    EXPECT_NEAR(first->rotation, glm::radians(-14.0f), 1e-5f);

    for (engine::Entity card : dealt) {
        const std::uint8_t r = s.w().get<cards::Card>(card)->rarity;
        const glm::vec4 c = cards::rarity_colour(r);
        const glm::vec4 clear(glm::vec3(c), 0.0f);
        // The icon's frame glows in the rarity colour; the icon is the dark placeholder until its
        // picture is filled.
        const auto icon = child_with<hud::SpellIcon>(s.w(), card);
        ASSERT_TRUE(icon);
        const auto* image = s.w().get<engine::ImageNode>(*icon);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->image.valid());
        EXPECT_EQ(image->colour, glm::vec4(0, 0, 0, 0.6f));
        const auto* frame = s.w().get<engine::BoxShadow>(s.w().get<engine::ChildOf>(*icon)->parent);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(*frame, (engine::BoxShadow{{engine::ShadowStyle{glm::vec4(glm::vec3(c), 0.55f), 0, 0, 2, 14}}}));
        // The divider and the sweep are left-to-right bands, clear at both ends.
        std::vector<engine::LinearGradient> bands;
        std::optional<engine::Entity> sweep;
        for (engine::Entity e : engine::descendants(s.w(), card))
            if (const auto* g = s.w().get<engine::BackgroundGradient>(e)) {
                ASSERT_EQ(g->gradients.size(), 1u);
                bands.push_back(std::get<engine::LinearGradient>(g->gradients[0]));
                if (s.w().get<cards::CardShine>(e)) sweep = e;
            }
        ASSERT_EQ(bands.size(), 2u);
        auto stops = [](glm::vec4 edge, glm::vec4 middle) {
            return std::vector<engine::ColorStop>{{edge, engine::Val::percent(0), 0.5f},
                                                  {middle, engine::Val::percent(50), 0.5f},
                                                  {edge, engine::Val::percent(100), 0.5f}};
        };
        for (const auto& b : bands) EXPECT_FLOAT_EQ(b.angle, glm::half_pi<float>());
        EXPECT_EQ(bands[0].stops, stops(clear, glm::vec4(glm::vec3(c), 0.8f)));
        EXPECT_EQ(bands[1].stops, stops(glm::vec4(1, 1, 1, 0), srgb(1.0f, 0.97f, 0.85f, 0.28f)));
        ASSERT_TRUE(sweep);
        EXPECT_EQ(s.w().get<engine::UiTransform>(*sweep)->rotation, glm::radians(18.0f));
        EXPECT_EQ(*s.w().get<engine::FocusPolicy>(*sweep), engine::FocusPolicy::Pass);
    }
}

TEST(CardScreen, AHoveredCardRisesGrowsAndCastsALargerShadowFrameByFrame) {
    Screen s;
    // The cursor's card (the first) has risen and settled; the others bob at rest.
    s.frames(2.0f);
    const engine::Entity card = s.cards()[1];
    const glm::vec4 c = cards::rarity_colour(s.w().get<cards::Card>(card)->rarity);
    EXPECT_GE(s.written<engine::UiTransform>(), 2u);
    EXPECT_EQ(s.written<engine::BoxShadow>(), 0u) << "steady shadows are not written again";

    *s.w().get_mut<engine::Interaction>(card) = engine::Interaction::Hovered;
    const float w = 1.0f - std::exp(-14.0f * s.frame_time);
    float hover = 0.0f;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.written<engine::BoxShadow>(), 1u) << "only the hovered card's shadow moves";
        hover += (1.0f - hover) * w;
        const float t = s.now();
        const auto& drawn = *s.w().get<engine::UiTransform>(card);
        EXPECT_NEAR(drawn.translation.y, -18.0f * hover + 1.5f * std::sin(1.3f + 2.2f * t) * (1.0f - hover), 1e-3f);
        EXPECT_NEAR(drawn.scale.x, 1.0f + 0.06f * hover, 1e-5f);
        EXPECT_NEAR(drawn.scale.y, 1.0f + 0.06f * hover, 1e-5f);
        EXPECT_EQ(drawn.rotation, 0.0f) << "no pointer position: no tilt";
        const auto& shadows = s.w().get<engine::BoxShadow>(card)->shadows;
        ASSERT_EQ(shadows.size(), 1u);
        EXPECT_EQ(glm::vec3(shadows[0].colour), glm::vec3(c));
        EXPECT_NEAR(shadows[0].colour.a, 0.25f + 0.6f * hover, 1e-5f);
        EXPECT_NEAR(shadows[0].y_offset, 6.0f + 10.0f * hover, 1e-4f);
        EXPECT_NEAR(shadows[0].spread_radius, 2.0f + 4.0f * hover, 1e-4f);
        EXPECT_NEAR(shadows[0].blur_radius, 18.0f + 22.0f * hover, 1e-4f);
    }
}

TEST(CardScreen, TheTiltFollowsThePointerOverTheCardWhereItIsDrawn) {
    Screen s;
    s.frames(0.6f);
    const engine::Entity card = s.cards()[0];
    // Laid out at (100, 50), drawn 40 px higher: the pointer a quarter right of the drawn centre.
    engine::ComputedNode laid;
    laid.position = {100.0f, 50.0f};
    laid.size = {236.0f, 330.0f};
    engine::UiGlobalTransform drawn;
    drawn.translation = {0.0f, -40.0f};
    s.w().insert(card, laid);
    s.w().insert(card, drawn);
    engine::platform::Window window;
    window.cursor_physical = glm::dvec2(100.0 + 177.0, 50.0 + 165.0 - 40.0);
    s.w().spawn(window);
    *s.w().get_mut<engine::Interaction>(card) = engine::Interaction::Hovered;
    s.frames(1.0f);
    const auto* state = s.w().get<cards::Card>(card);
    EXPECT_NEAR(state->tilt.x, 0.25f, 1e-3f);
    EXPECT_NEAR(state->tilt.y, 0.0f, 1e-3f);
    const auto& pose = *s.w().get<engine::UiTransform>(card);
    EXPECT_NEAR(pose.rotation, glm::radians(7.0f * 0.25f), 1e-4f);
    EXPECT_NEAR(pose.scale.x, 1.06f * (1.0f - 0.08f * 0.25f), 1e-4f);
    EXPECT_NEAR(pose.scale.y, 1.06f, 1e-4f);
}

TEST(CardScreen, TheRaysTurnAndSwellWithTheRealClock) {
    Screen s;
    for (float seconds : {0.5f, 2.0f}) {
        s.frames(seconds);
        const float t = s.now();
        SCOPED_TRACE(t);
        const auto& rays = *s.w().get<engine::UiTransform>(s.rays);
        EXPECT_FLOAT_EQ(rays.rotation, 0.12f * t);
        EXPECT_FLOAT_EQ(rays.scale.x, 1.0f + 0.03f * std::sin(1.7f * t));
        EXPECT_EQ(rays.scale.y, rays.scale.x);
        EXPECT_EQ(rays.translation, glm::vec2(0.0f));
    }
}

// One card's animation frame by frame: the entrance from its first pose, the settled bob, the
// hover's rise, and the pick's rise of the chosen card and sink of the others; the light sweep's
// crossing.
TEST(CardAnimation, EntranceHoverAndPickMoveTheCardAsTheyShould) {
    using cards::Card;
    using cards::CardFrame;
    auto run = [](Card card, CardFrame f, int frames) {
        cards::CardLook last;
        for (int i = 0; i < frames; ++i) last = cards::step_card(card, f);
        return std::pair{card, last};
    };
    CardFrame still{.t = 0.0f, .dt = 0.01f};
    // The second card has not begun: hidden, and at its first pose below and turned.
    {
        auto [card, out] = run(Card{.index = 1, .appear = -0.09f}, still, 1);
        EXPECT_FALSE(out.shown);
        EXPECT_NEAR(out.transform.translation.y, 260.0f + 1.5f * std::sin(1.3f), 0.5f);
        EXPECT_NEAR(out.transform.scale.x, 0.6f, 1e-4f);
        EXPECT_NEAR(glm::degrees(out.transform.rotation), -14.0f, 1e-4f);
    }
    // Entered and idle: in place but for the bob, full size, upright, the shadow at its rest.
    {
        auto [card, out] = run(Card{.rarity = 2}, still, 50);
        EXPECT_TRUE(out.shown);
        EXPECT_NEAR(out.transform.translation.y, 1.5f * std::sin(0.0f), 1e-3f);
        EXPECT_EQ(out.transform.translation.x, 0.0f);
        EXPECT_NEAR(out.transform.scale.x, 1.0f, 1e-4f);
        EXPECT_NEAR(out.transform.rotation, 0.0f, 1e-6f);
        EXPECT_NEAR(out.shadow.colour.a, 0.25f, 1e-4f);
        EXPECT_EQ(glm::vec3(out.shadow.colour), glm::vec3(cards::rarity_colour(2)));
        EXPECT_EQ(out.shadow.x_offset, 0.0f);
        EXPECT_NEAR(out.shadow.y_offset, 6.0f, 1e-4f);
        EXPECT_NEAR(out.shadow.spread_radius, 2.0f, 1e-4f);
        EXPECT_NEAR(out.shadow.blur_radius, 18.0f, 1e-4f);
        EXPECT_EQ(card.hover, 0.0f);
    }
    // The cursor on an entered card raises it toward 18 px up and 6 % larger.
    {
        CardFrame hot = still;
        hot.cursor_on = true;
        auto [card, out] = run(Card{.appear = 0.5f}, hot, 200);
        EXPECT_GT(card.hover, 0.99f);
        EXPECT_NEAR(out.transform.translation.y, -18.0f, 0.3f);
        EXPECT_NEAR(out.transform.scale.y, 1.06f, 1e-3f);
        // Raised, its shadow drops further, spreads and blurs more and darkens.
        EXPECT_NEAR(out.shadow.colour.a, 0.85f, 1e-3f);
        EXPECT_NEAR(out.shadow.y_offset, 16.0f, 1e-2f);
        EXPECT_NEAR(out.shadow.spread_radius, 6.0f, 1e-2f);
        EXPECT_NEAR(out.shadow.blur_radius, 40.0f, 1e-2f);
    }
    // A pick: the chosen card rises 30 px and grows by 18 %; another sinks 140 px and is gone.
    {
        CardFrame picking = still;
        picking.pending = 0;
        auto [chosen, up] = run(Card{.index = 0, .appear = 0.5f}, picking, 30);
        EXPECT_TRUE(chosen.picked);
        EXPECT_TRUE(up.shown);
        EXPECT_NEAR(up.transform.translation.y, -30.0f + 1.5f * std::sin(0.0f), 1e-3f);
        EXPECT_NEAR(up.transform.scale.x, 1.18f, 1e-3f);
        EXPECT_NEAR(up.shadow.colour.a, 0.25f, 1e-4f) << "the chosen card keeps its shadow";
        auto [other, down] = run(Card{.index = 1, .appear = 0.5f}, picking, 30);
        EXPECT_FALSE(down.shown);
        EXPECT_NEAR(down.transform.translation.y, 140.0f + 1.5f * std::sin(1.3f), 1e-3f);
        EXPECT_NEAR(down.transform.scale.x, 0.85f, 1e-3f);
        EXPECT_EQ(down.shadow.colour.a, 0.0f);
    }
    EXPECT_EQ(cards::shine_left(0.0f), -120.0f);
    EXPECT_NEAR(cards::shine_left(0.478f), 98.0f, 1e-3f);
    EXPECT_EQ(cards::shine_left(1.0f), 316.0f);
}

}  // namespace
}  // namespace arena_skarrow_cards_screen_test_file
