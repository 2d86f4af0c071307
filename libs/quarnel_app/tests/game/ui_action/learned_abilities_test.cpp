// The three click abilities found among the known spells, and the tracking system's writes.
#include "quarnel_app/game/ui_action/learned_abilities.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::ui_action {
namespace {

using quarnel_formats::spells::SpellDisplay;

// Two skinning ranks, one insignia spell, one feed-pet spell and an unrelated spell.
constexpr uint32_t kSkinLow = 8613, kSkinHigh = 8617, kInsignia = 22027, kFeedPet = 6991, kBolt = 133,
                   kUnlisted = 30000;

Spells table() {
    quarnel_formats::spells::Displays d;
    for (auto [id, effect] : {std::pair{kSkinLow, kEffectSkinning}, {kSkinHigh, kEffectSkinning},
                              {kInsignia, kEffectInsignia}, {kFeedPet, kEffectFeedPet}, {kBolt, 2u}}) {
        SpellDisplay s;
        s.id = id;
        s.effect_kinds[0] = effect;
        d.insert(id, std::move(s));
    }
    return Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

TEST(UiActionLearnedAbilities, TheHighestKnownIdOfEachFirstEffectIsChosen) {
    const Spells spells = table();
    struct Case {
        const char* name;
        std::set<uint32_t> known;
        LearnedAbilities want;
    };
    const Case cases[] = {
        {"nothing known", {}, {}},
        {"two skinning spells", {kSkinLow, kSkinHigh, kBolt}, {kSkinHigh, std::nullopt, std::nullopt}},
        {"all three", {kSkinLow, kInsignia, kFeedPet}, {kSkinLow, kInsignia, kFeedPet}},
        // A known id above the others whose row the catalog lacks is passed over.
        {"unlisted spell", {kFeedPet, kUnlisted}, {std::nullopt, std::nullopt, kFeedPet}},
    };
    for (const Case& c : cases) EXPECT_EQ(learned_abilities(c.known, spells), c.want) << c.name;
}

struct Tracker {
    engine::World w;
    engine::SystemId id;
    explicit Tracker(bool with_spells) {
        w.init_resource<PlayerActions>();
        w.init_resource<LearnedAbilities>();
        if (with_spells) w.insert_resource(table());
        id = w.register_system("track_learned_abilities", &track_learned_abilities);
    }
    void run() { ASSERT_TRUE(w.run_system(id)); }
    engine::Tick written() { return w.res_ticks<LearnedAbilities>()->changed; }
    const LearnedAbilities& learned() { return *w.res<LearnedAbilities>(); }
};

TEST(UiActionLearnedAbilities, TheTrackerWritesOnlyWhenAResultDiffers) {
    Tracker t(true);
    t.w.res_mut<PlayerActions>()->known_spells = {kSkinLow};
    t.run();
    EXPECT_EQ(t.learned().skinning, kSkinLow);
    const engine::Tick first = t.written();

    // A new spell that is none of the three changes the known spells but no result.
    t.w.res_mut<PlayerActions>()->known_spells.insert(kBolt);
    t.run();
    EXPECT_EQ(t.written(), first) << "unchanged results leave the resource unmarked";

    t.w.res_mut<PlayerActions>()->known_spells.insert(kSkinHigh);
    t.run();
    EXPECT_EQ(t.learned().skinning, kSkinHigh);
    EXPECT_GT(t.written(), first);

    // Unlearning the last one clears it.
    t.w.res_mut<PlayerActions>()->known_spells = {kBolt};
    t.run();
    EXPECT_EQ(t.learned(), LearnedAbilities{});
}

TEST(UiActionLearnedAbilities, WithoutTheSpellTableNothingIsWritten) {
    Tracker t(false);
    t.w.res_mut<PlayerActions>()->known_spells = {kSkinLow, kInsignia};
    const engine::Tick before = t.written();
    t.run();
    EXPECT_EQ(t.learned(), LearnedAbilities{});
    EXPECT_EQ(t.written(), before);
}

}  // namespace
}  // namespace quarnel_app::ui_action
