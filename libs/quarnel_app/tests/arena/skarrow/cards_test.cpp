// The level-up cards' rules: the pool each case joins with its weight, the weighted draw and its
// exclusions, the healthstone when nothing is left, what taking each card does to the run and when
// the level-up ends, the rarity of each case and the strength figures it compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/state.hpp"
#include "quarnel_app/arena/skarrow/cards.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace arena_skarrow_cards_test_file {

namespace {

using namespace quarnel_app::skarrow;
using Kind = Choice::Kind;
using ArenaRun = quarnel_app::skarrow::Run;  // a test body would see testing::Test::Run

// Dereferences the search result unchecked, so the name has to be in CLASSES. The reference points
// into the table itself, which lets run_of keep its address in the run.
const data::ClassDef& class_named(std::string_view name) {
    return *std::ranges::find(data::CLASSES, name, &data::ClassDef::name);
}
// The id has to be a known one here too. Handing back the table row rather than a copy matters,
// since the tests compare addresses of definitions, as in r.passives[1].def against
// &passive("might").
const data::PassiveDef& passive(std::string_view id) { return *std::ranges::find(data::PASSIVES, id, &data::PassiveDef::id); }

using Ranks = std::vector<std::pair<std::string_view, std::uint8_t>>;

// Health, pending levels and the rest keep their defaults until a test sets them. The order of the
// lists matters, because Choice::ability_rank(i), evolve(i) and passive_rank(i) address a slot by
// its position. Each spell gets a timer of 1.0, which the evolution case later reads back to show
// that the timer was kept.
ArenaRun run_of(std::string_view class_name, const Ranks& abilities, const Ranks& passives = {}) {
    ArenaRun run;
    run.class_ = &class_named(class_name);
    for (auto [id, rank] : abilities) run.abilities.push_back(Owned{&data::ability(id), 1.0f, rank});
    for (auto [id, rank] : passives) run.passives.push_back(OwnedPassive{&passive(id), rank});
    return run;
}

// An absent card comes back as nullopt and not as weight 0, so an expectation can tell a card that
// may not join from one that joins with no chance. The whole Choice is compared, and the first
// match counts.
std::optional<float> weight_of(const std::vector<hud::PoolEntry>& pool, const Choice& c) {
    const auto it = std::ranges::find(pool, c, &hud::PoolEntry::choice);
    return it == pool.end() ? std::nullopt : std::optional(it->weight);
}
long count_kind(const std::vector<hud::PoolEntry>& pool, Kind k) {
    return std::ranges::count(pool, k, [](const hud::PoolEntry& e) { return e.choice.kind; });
}

// Six spells at the top rank without an evolution and six talents at the top rank: nothing to learn.
const Ranks kMasteredSpells{{"heroic_strike", 8}, {"whirlwind", 8},          {"thunder_clap", 8},
                            {"demoralizing_shout", 8}, {"mortal_strike", 8}, {"sunder_armor", 8}};
// Together with the six spells this empties the pool: six owned talents leave no slot for a new
// one, and rank 5 is the top, so none of them can rank up. Lowering one entry by a rank brings
// back exactly one card, which the weighted draw test uses.
const Ranks kMasteredTalents{{"might", 5}, {"fortitude", 5}, {"pack", 5}, {"renew", 5}, {"intellect", 5}, {"amplify", 5}};

TEST(CardPool, EachCaseJoinsWithItsWeightOnlyWhenAllowed) {
    struct Case {
        const char* name;
        ArenaRun run;
        std::vector<std::pair<Choice, std::optional<float>>> expect;  // none: absent
        std::vector<std::pair<Kind, long>> kinds;
    };
    // The weights are 2.2 for a spell's rank, 1.0 for a new spell, 0.5 for a new talent, 0.8 for a
    // talent's rank and 11.0 for an evolution. An evolution takes the place of the rank card:
    // cleave at 8 with might at 3 gives evolve(0) and no ability_rank(0). The 11 new talents equal
    // the number of rows in PASSIVES that name no class.
    const Case cases[] = {
        {"a fresh run: the next rank, the class's spells whose needs are met, every shared talent",
         run_of("Warrior", {{"cleave", 1}}),
         {{Choice::ability_rank(0), 2.2f},
          {Choice::new_ability(data::ability("heroic_strike")), 1.0f},
          {Choice::new_ability(data::ability("sweeping_strikes")), 1.0f},  // needs the owned cleave
          {Choice::new_ability(data::ability("execute")), std::nullopt},   // needs mortal strike
          {Choice::new_ability(data::ability("cleave")), std::nullopt},
          {Choice::new_passive(passive("might")), 0.5f},
          {Choice::new_passive(passive("devotion_aura")), std::nullopt}},  // another class's
         {{Kind::Evolve, 0}, {Kind::NewPassive, 11}}},
        {"a top-rank spell whose talent is at rank 3 evolves; a talent below 5 ranks up",
         run_of("Warrior", {{"cleave", 8}}, {{"might", 3}}),
         {{Choice::evolve(0), 11.0f}, {Choice::ability_rank(0), std::nullopt}, {Choice::passive_rank(0), 0.8f}},
         {{Kind::Evolve, 1}}},
        {"the talent at rank 2 is not enough", run_of("Warrior", {{"cleave", 8}}, {{"might", 2}}), {}, {{Kind::Evolve, 0}}},
        {"a spell with no evolution never evolves", run_of("Warrior", {{"heroic_strike", 8}}, {{"might", 5}}), {},
         {{Kind::Evolve, 0}, {Kind::AbilityRank, 0}, {Kind::PassiveRank, 0}}},
        {"six spells: no new spell",
         run_of("Warrior", {{"cleave", 1}, {"heroic_strike", 1}, {"whirlwind", 1}, {"thunder_clap", 1}, {"hamstring", 1}, {"overpower", 1}}),
         {},
         {{Kind::NewAbility, 0}, {Kind::AbilityRank, 6}}},
        {"five spells: new spells still come",
         run_of("Warrior", {{"cleave", 1}, {"heroic_strike", 1}, {"whirlwind", 1}, {"thunder_clap", 1}, {"hamstring", 1}}),
         {{Choice::new_ability(data::ability("sunder_armor")), 1.0f}},
         {}},
        {"six talents: no new talent", run_of("Warrior", {{"cleave", 1}}, kMasteredTalents), {}, {{Kind::NewPassive, 0}, {Kind::PassiveRank, 0}}},
        {"a class's own talents join its runs", run_of("Paladin", {{"hammer_of_wrath", 1}}),
         {{Choice::new_passive(passive("devotion_aura")), 0.5f}, {Choice::new_passive(passive("blink")), std::nullopt}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pool = hud::card_pool(c.run);
        // Optionals are compared, so a card expected to be absent passes when both sides are
        // nullopt. The weight has to match exactly, without a tolerance.
        for (const auto& [choice, weight] : c.expect) EXPECT_EQ(weight_of(pool, choice), weight);
        for (auto [kind, n] : c.kinds) EXPECT_EQ(count_kind(pool, kind), n) << int(kind);
    }
}

TEST(CardOffer, NothingLeftToLearnOffersTheHealthstoneWhichRestoresHealth) {
    ArenaRun run = run_of("Warrior", kMasteredSpells, kMasteredTalents);
    run.health = 3.0f;
    // One pending level makes this pick the last of the level-up, which is why the offer ends up
    // empty and the phase goes back to Playing. With 2 here a new offer would be dealt instead.
    run.pending_levels = 1;
    Rng rng;
    ASSERT_TRUE(hud::card_pool(run).empty());
    Offer offer = hud::choices_for(run, rng);
    ASSERT_EQ(offer.cards, std::vector{Choice::healthstone()});
    EXPECT_EQ(cards::rarity(offer.cards[0], run), 0);
    const hud::CardFace face = hud::describe_card(offer.cards[0], run, nullptr);
    EXPECT_EQ(face.title, "Healthstone");
    EXPECT_EQ(face.tag, "Restore");
    EXPECT_EQ(face.body, "Everything is mastered. Restores all health.");
    EXPECT_EQ(face.icon, 5720u);
    EXPECT_FALSE(face.pips);
    engine::NextState<Phase> next;
    hud::pick(0, run, offer, rng, next);
    EXPECT_EQ(run.health, run.stats().max_health);
    EXPECT_TRUE(offer.cards.empty());
    EXPECT_EQ(next.pending, Phase::Playing);
}

TEST(CardOffer, TheDrawWalksThePoolByWeightAndAPoolOfTwoGivesTwoCards) {
    // Left: the rank of the first spell (2.2), then the rank of the first talent (0.8).
    Ranks spells = kMasteredSpells, talents = kMasteredTalents;
    // Each change opens one rank, heroic_strike at 7 of 8 and might at 4 of 5. The weights then
    // sum to 2.2 + 0.8 = 3.0, the factor that scales the roll below.
    spells[0].second = 7;
    talents[0].second = 4;
    const ArenaRun run = run_of("Warrior", spells, talents);
    ASSERT_EQ(hud::card_pool(run).size(), 2u);
    for (std::uint64_t seed = 1; seed < 60; seed += 2) {
        Rng rng{seed}, copy{seed};
        // A roll of 0.5 becomes 1.5, below 2.2, and takes the spell; a roll of 0.8 becomes 2.4 and
        // takes the talent. The copy starts from the same seed, so it foresees the first roll of
        // choices_for. Reordering the pool or rolling once more before the first card breaks this
        // prediction.
        const bool rank_first = copy.unit() * 3.0f < 2.2f;
        const Offer offer = hud::choices_for(run, rng);
        ASSERT_EQ(offer.cards.size(), 2u);
        EXPECT_EQ(offer.cards[0], rank_first ? Choice::ability_rank(0) : Choice::passive_rank(0)) << seed;
        EXPECT_NE(offer.cards[0], offer.cards[1]);
        copy.unit();
        EXPECT_EQ(rng.state, copy.state) << "one step per card drawn, the last from a pool of one";
    }
}

TEST(CardOffer, ANewCardRemovesTheNewCardsItExcludesFromTheSameOffer) {
    // Execute (needs mortal strike) and retaliation (needs demoralizing shout) exclude each other.
    const ArenaRun run = run_of("Warrior", {{"cleave", 1}, {"mortal_strike", 1}, {"demoralizing_shout", 1}});
    const auto pool = hud::card_pool(run);
    const Choice execute = Choice::new_ability(data::ability("execute"));
    const Choice retaliation = Choice::new_ability(data::ability("retaliation"));
    // Both cards have to be in the pool at the start. Otherwise the loop would never see them
    // together for another reason, and the exclusion would go untested.
    ASSERT_TRUE(weight_of(pool, execute) && weight_of(pool, retaliation));
    int with_one = 0;
    for (std::uint64_t seed = 1; seed < 4000; seed += 2) {
        Rng rng{seed};
        const Offer offer = hud::choices_for(run, rng);
        ASSERT_EQ(offer.cards.size(), 3u);
        const bool e = std::ranges::count(offer.cards, execute) > 0;
        const bool r = std::ranges::count(offer.cards, retaliation) > 0;
        EXPECT_FALSE(e && r) << seed;
        // Counts the offers that hold either card. The check after the loop then shows that the
        // ban on both was put to work at least once in the 2000 seeds, instead of passing on
        // offers that held neither.
        with_one += e || r;
    }
    EXPECT_GT(with_one, 0);
}

TEST(CardPick, EachCaseChangesTheRunAsItSays) {
    struct Case {
        const char* name;
        ArenaRun run;
        Choice choice;
        // A plain function pointer, so the lambdas in the table cannot capture; they work from the
        // run they are given and the static tables.
        void (*check)(const ArenaRun&);
    };
    const Case cases[] = {
        {"a rank", run_of("Warrior", {{"cleave", 3}}), Choice::ability_rank(0),
         [](const ArenaRun& r) { EXPECT_EQ(r.abilities[0].rank, 4); }},
        {"an evolution keeps rank and timer", run_of("Warrior", {{"cleave", 8}}, {{"might", 3}}), Choice::evolve(0),
         [](const ArenaRun& r) {
             // The slot has to point at the evolved row itself. The definition is swapped in
             // place, so the slot keeps rank 8 and the 1.0 timer that run_of gave it.
             EXPECT_EQ(r.abilities[0].def, data::evolution_for("cleave")->evolved);
             EXPECT_EQ(r.abilities[0].rank, 8);
             EXPECT_EQ(r.abilities[0].timer, 1.0f);
         }},
        {"a new talent", run_of("Warrior", {{"cleave", 1}}, {{"pack", 2}}), Choice::new_passive(passive("might")),
         [](const ArenaRun& r) {
             ASSERT_EQ(r.passives.size(), 2u);
             EXPECT_EQ(r.passives[1].def, &passive("might"));
             EXPECT_EQ(r.passives[1].rank, 1);
         }},
        {"a talent's rank", run_of("Warrior", {{"cleave", 1}}, {{"pack", 2}}), Choice::passive_rank(0),
         [](const ArenaRun& r) { EXPECT_EQ(r.passives[0].rank, 3); }},
        {"a new spell starts at rank 1, cast in 0.3 s", run_of("Warrior", {{"cleave", 1}}),
         Choice::new_ability(data::ability("whirlwind")),
         [](const ArenaRun& r) {
             ASSERT_EQ(r.abilities.size(), 2u);
             EXPECT_EQ(r.abilities[1].def, &data::ability("whirlwind"));
             EXPECT_EQ(r.abilities[1].rank, 1);
             EXPECT_EQ(r.abilities[1].timer, 0.3f);
         }},
    };
    // Each case is copied, because pick changes the run while the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.run.pending_levels = 1;
        // Starting from 7 makes the 8 expected below prove a single step up for each kind of card;
        // a reset or a fixed value would show.
        c.run.loadout_rev = 7;
        // The tested card sits at index 1 behind a healthstone, so a pick that ignored its index
        // would fail the case's check.
        Offer offer{{Choice::healthstone(), c.choice}};
        Rng rng;
        engine::NextState<Phase> next;
        hud::pick(1, c.run, offer, rng, next);
        c.check(c.run);
        EXPECT_EQ(c.run.loadout_rev, 8u);
        EXPECT_EQ(c.run.pending_levels, 0u);
    }
}

TEST(CardPick, MoreLevelsDealTheNextOfferAtOnceTheLastEndsTheLevelUp) {
    struct Case {
        std::uint32_t pending;
        std::uint32_t after;
        bool ends;
    };
    // Pending 0 is the edge case. The count is unsigned, so taking one off blindly would wrap
    // around to 4294967295; it has to stay 0 and end the level-up just as 1 does.
    for (const Case c : {Case{3, 2, false}, Case{2, 1, false}, Case{1, 0, true}, Case{0, 0, true}}) {
        SCOPED_TRACE(c.pending);
        ArenaRun run = run_of("Warrior", {{"cleave", 1}});
        run.pending_levels = c.pending;
        Rng rng{99};
        Offer offer = hud::choices_for(run, rng);
        engine::NextState<Phase> next;
        hud::pick(0, run, offer, rng, next);
        EXPECT_EQ(run.pending_levels, c.after);
        if (c.ends) {
            EXPECT_TRUE(offer.cards.empty());
            EXPECT_EQ(next.pending, Phase::Playing);
        } else {
            // Replays the generator. Dealing once for an untouched run brings it to the state that
            // rng had before pick, and dealing again for the run as pick left it must then give
            // the same cards. Without the discarded first deal the second one would start from the
            // wrong state.
            Rng again{99};
            (void)hud::choices_for(run_of("Warrior", {{"cleave", 1}}), again);
            EXPECT_EQ(offer, hud::choices_for(run, again)) << "the next offer is drawn for the changed run";
            EXPECT_FALSE(next.pending);
        }
    }
}

TEST(CardPick, AnIndexPastTheOfferChangesNothing) {
    ArenaRun run = run_of("Warrior", {{"cleave", 1}});
    run.pending_levels = 2;
    Rng rng{5};
    Offer offer{{Choice::ability_rank(0)}};
    engine::NextState<Phase> next;
    // Index 1 is the first one past a single-card offer. The generator's state is checked along
    // with the run, because even one stray roll would shift the draws that come after it.
    hud::pick(1, run, offer, rng, next);
    EXPECT_EQ(run.abilities[0].rank, 1);
    EXPECT_EQ(run.pending_levels, 2u);
    EXPECT_EQ(run.loadout_rev, 0u);
    EXPECT_EQ(offer.cards.size(), 1u);
    EXPECT_EQ(rng.state, 5u);
    EXPECT_FALSE(next.pending);
}

TEST(CardRarity, FollowsTheCaseTheRankAndTheKind) {
    struct Case {
        const char* name;
        ArenaRun run;
        Choice choice;
        std::uint8_t rarity;
    };
    // Choices address slots by position, so each slot holds one rank under test. Fireball fills
    // three slots to give a bolt at ranks 2, 4 and 3 within the same run.
    const ArenaRun mage = run_of("Mage", {{"frostbolt", 7}, {"fireball", 2}, {"frost_nova", 2}, {"fireball", 4}, {"fireball", 3}},
                            {{"might", 1}, {"pack", 2}, {"renew", 3}, {"intellect", 4}, {"amplify", 5}});
    // The rank that decides is the one held before the card is taken. Talents held at 1, 2, 3, 4
    // and 5 give 0, 1, 2, 3 and 1, so rarity does not climb steadily. Since rarity() is asked
    // directly, the table can also cover a card the pool would not offer, such as a rank above 5
    // for amplify.
    const Case cases[] = {
        {"rank 7 of anything", mage, Choice::ability_rank(0), 4},
        {"a bolt's next target", mage, Choice::ability_rank(1), 3},
        {"a bolt at rank 4", mage, Choice::ability_rank(3), 3},
        {"a nova's next target", mage, Choice::ability_rank(2), 1},
        {"an odd rank", mage, Choice::ability_rank(4), 1},
        {"an evolution", mage, Choice::evolve(0), 4},
        {"a new talent", mage, Choice::new_passive(passive("wild")), 1},
        {"talent rank 1", mage, Choice::passive_rank(0), 0},
        {"talent rank 2", mage, Choice::passive_rank(1), 1},
        {"talent rank 3", mage, Choice::passive_rank(2), 2},
        {"talent rank 4", mage, Choice::passive_rank(3), 3},
        {"talent rank 5", mage, Choice::passive_rank(4), 1},
        {"the healthstone", mage, Choice::healthstone(), 0},
        {"a new shield", mage, Choice::new_ability(data::ability("ice_barrier")), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(cards::rarity(c.choice, c.run), c.rarity) << c.name;
}

TEST(CardRarity, ANewSpellRanksAgainstItsClassesStrengthFigures) {
    const ArenaRun run = run_of("Mage", {{"frostbolt", 1}});
    // The class's strongest and weakest figures give Epic and Uncommon; a middling one Rare.
    std::vector<std::pair<float, std::string_view>> figures;
    for (std::string_view id : run.class_->abilities)
        if (auto f = cards::spell_tier(id)) figures.emplace_back(*f, id);
    std::ranges::sort(figures);
    // With six figures the middle index is 3, clear of both ends. The ASSERT also keeps front()
    // and back() from being called on an empty vector. Spells for which spell_tier gives nullopt
    // were left out above.
    ASSERT_GE(figures.size(), 6u);
    EXPECT_EQ(cards::rarity(Choice::new_ability(data::ability(figures.back().second)), run), 3);
    EXPECT_EQ(cards::rarity(Choice::new_ability(data::ability(figures.front().second)), run), 1);
    EXPECT_EQ(cards::rarity(Choice::new_ability(data::ability(figures[figures.size() / 2].second)), run), 2);
}

TEST(CardTier, TheFigureIsReachTimesHitTimesLastingOverTheCooldown) {
    struct Case {
        std::string_view id;
        std::optional<float> figure;
    };
    // Fireball's reach is 3.5 × 0.4 + 1 = 2.4, which times 20 damage over a 2.4 s cooldown gives
    // 20. Ice storm comes to about 24.3 and frost nova to about 7.3, the first helped by the
    // factor of 6 for its duration.
    const Case cases[] = {
        {"frostbolt", 12.0f / 1.3f},              // bolt: radius 0 × 0.4 + 1 target
        {"fireball", 2.4f * 20.0f / 2.4f},        // bolt with a 3.5 yd splash
        {"cleave", 3.0f * 14.0f / 1.1f},          // melee: its targets
        {"chain_lightning", 4.0f * 18.0f / 3.0f}, // chain: targets + 1
        {"frost_nova", 6.4f * 8.0f / 7.0f},       // nova: radius × 0.6 + 1
        {"ice_storm", 5.2f * 7.0f * 6.0f / 9.0f}, // ground: lasts its duration
        {"rupture", 3.0f * 30.0f / 3.5f},         // no direct damage: duration × damage over time
        {"ice_barrier", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto f = cards::spell_tier(c.id);
        // Presence is compared first and stops the test on a mismatch, so *c.figure below is not
        // read without a value.
        ASSERT_EQ(f.has_value(), c.figure.has_value()) << c.id;
        if (f) {
            EXPECT_NEAR(*f, *c.figure, 1e-3f) << c.id;
        }
    }
}

}  // namespace
}  // namespace arena_skarrow_cards_test_file
