// The level-up card screen on a headless app with a fixed frame time: entering LevelUp deals the
// drawn offer into the level-up row; a digit key, a click on an entered card or the cursor keys with
// Enter start the pick animation, and the card applies only when that animation has played; the
// last level hands back to play and takes the cards away, a further level deals the next offer.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/skarrow/cards.hpp"
#include "quarnel_app/skarrow/data.hpp"
#include "quarnel_app/skarrow/hud.hpp"
#include "quarnel_app/skarrow/input.hpp"

namespace {

using namespace std::chrono_literals;
using namespace quarnel_app::skarrow;
using input::MenuCommand;
using input::MenuKind;

constexpr float kFrame = 0.02f;

struct Screen {
    engine::App app;
    engine::Entity row;

    explicit Screen(std::uint32_t levels = 1) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(20ms));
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
        for (float t = 0; t < seconds; t += kFrame) frame();
    }
    Phase phase() { return w().res<engine::State<Phase>>()->current; }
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
    EXPECT_EQ(s.w().get<cards::Card>(next[0])->appear, kFrame) << "the new cards enter afresh";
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

}  // namespace
