// Refusals the client decides itself: an actor that cannot attack by its own state, a cast that
// lacks a totem or a reagent; and the text helpers of the cast-failure lines.
#include "quarnel_app/game/ui_action/refusals.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_action {
namespace {

// Builds a form with just a name, which is what the name lookup below reads; an empty name is
// allowed and is one of the tested cases.
quarnel_formats::spells::forms::ShapeshiftForm shape_form(std::string name) {
    quarnel_formats::spells::forms::ShapeshiftForm f;
    f.name = std::move(name);
    return f;
}

using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;
constexpr uint64_t kPlayer = 0x10;

// A guid takes two neighbouring 32-bit fields, low half first. With field 524 and guid
// 0x4000000000000001, field 524 gets 1 and field 525 gets 0x40000000.
void put(Pairs& pairs, uint16_t field, uint64_t guid) {
    pairs.emplace_back(field, uint32_t(guid));
    pairs.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

TEST(AttackRefusal, TheActorsOwnStateDecidesFirstMatchWins) {
    // Bits of field 46, which can be combined in one row to see which of two states wins.
    constexpr uint32_t kStunned = 0x40000, kPacified = 0x20000, kFleeing = 0x800000, kConfused = 0x400000;
    // `allowed` is the one charmer that does not block the attack, and an empty `key` means the
    // attack is not refused.
    struct Case {
        const char* what;
        Pairs fields;
        std::optional<uint64_t> allowed;
        std::optional<std::string_view> key;
    };
    // Adds the charmer's guid in fields 10 and 11 to a copy of the given fields, so a row can
    // combine the charm with other states.
    const auto charmed_by = [](uint64_t guid, Pairs more = {}) {
        put(more, 10, guid);
        return more;
    };
    // Rows with two states pin the order: death before stun, charm before stun, stun and pacify
    // before fleeing, fleeing before confusion, confusion before the mount. Many rows give no
    // health in field 22 and are still not refused as dead, so an absent health field must not
    // read as zero health.
    const std::vector<Case> cases{
        {"nothing blocks", {{22, 50}, {28, 50}}, kPlayer, std::nullopt},
        {"dead and stunned: death first", {{22, 0}, {28, 50}, {46, kStunned}}, kPlayer, "ERR_ATTACK_DEAD"},
        {"a ghost", {{22, 1}, {28, 50}, {190, 0x10}}, kPlayer, "ERR_ATTACK_DEAD"},
        {"a pet charmed by the player itself", charmed_by(kPlayer), kPlayer, std::nullopt},
        {"the same pet without an allowed charmer", charmed_by(kPlayer), std::nullopt, "ERR_ATTACK_CHARMED"},
        {"charmed by someone else", charmed_by(0x99), kPlayer, "ERR_ATTACK_CHARMED"},
        {"charmed and stunned: the charm first", charmed_by(0x99, {{46, kStunned}}), kPlayer, "ERR_ATTACK_CHARMED"},
        {"stunned and fleeing", {{46, kStunned | kFleeing}}, kPlayer, "ERR_ATTACK_STUNNED"},
        {"pacified and fleeing", {{46, kPacified | kFleeing}}, kPlayer, "ERR_ATTACK_PACIFIED"},
        {"fleeing and confused", {{46, kFleeing | kConfused}}, kPlayer, "ERR_ATTACK_FLEEING"},
        {"confused and mounted", {{46, kConfused}, {133, 2402}}, kPlayer, "ERR_ATTACK_CONFUSED"},
        {"mounted", {{133, 2402}}, kPlayer, "ERR_ATTACK_MOUNTED"},
        {"other unit flags", {{46, 0x200000}}, kPlayer, std::nullopt},
    };
    for (const Case& c : cases) {
        const ObjectFields fields = ObjectFields::from_pairs(c.fields);
        // The same question is asked twice: first as a plain answer, then through the variant that
        // queues the error. Both have to agree, and a refusal has to queue exactly one key.
        EXPECT_EQ(attack_actor_blocked(&fields, c.allowed), c.key) << c.what;
        UiErrorKeys queue;
        EXPECT_EQ(attack_actor_refusal(&fields, c.allowed, queue), c.key.has_value()) << c.what;
        EXPECT_EQ(testing::keys_of(queue),
                  c.key ? std::vector<std::string>{std::string(*c.key)} : std::vector<std::string>{})
            << c.what;
        for (const UiError& e : queue.errors) EXPECT_TRUE(e.args.empty());
    }
    UiErrorKeys queue;
    EXPECT_EQ(attack_actor_blocked(nullptr, kPlayer), std::nullopt) << "what cannot be seen is not refused";
    EXPECT_FALSE(attack_actor_refusal(nullptr, kPlayer, queue));
    EXPECT_TRUE(queue.errors.empty());
}

// A player with a worn totem, a bag holding 3 runes, 2 incense in the backpack, 5 more runes in the
// bank and a talisman on the keyring.
struct CarriedReagents : ::testing::Test {
    // Guids identify single objects, while the constants below are item ids. The runes in the bag
    // and in the bank are therefore two objects with the same item id.
    static constexpr uint64_t kBag = 0x4000000000000001ull, kBagRunes = 0x4000000000000002ull,
                              kPackIncense = 0x4000000000000003ull, kBankRunes = 0x4000000000000004ull,
                              kWornTotem = 0x4000000000000005ull, kKeyTalisman = 0x4000000000000006ull;
    static constexpr uint32_t kRune = 17032, kIncense = 17020, kEarthTotem = 5175, kFireTotem = 5176,
                              kTalisman = 5177;
    engine::World w;
    net::GuidIndex index;
    ObjectFields player;

    // Items are linked by guid alone: the player's slot fields name the bag, and the bag's slot
    // fields name the runes. Counting has to follow these links through the index.
    CarriedReagents() {
        // Field 3 holds the item id, 4500, and field 48 the bag's six slots.
        Pairs bag{{3, 4500}, {48, 6}};
        // Slot 2 of the bag, so fields 54 and 55; the slots before it stay empty.
        put(bag, 50 + 2 * 2, kBagRunes);
        item(kBag, bag);
        // Field 14 is the stack count, so this is one object worth three runes.
        item(kBagRunes, {{3, kRune}, {14, 3}});
        item(kPackIncense, {{3, kIncense}, {14, 2}});
        item(kBankRunes, {{3, kRune}, {14, 5}});
        item(kWornTotem, {{3, kFireTotem}});
        item(kKeyTalisman, {{3, kTalisman}});
        Pairs me;
        // Worn slots and bag slots share the range that starts at 486. Slot 19 holds a bag whose
        // content counts as carried, while the totem in slot 0 is worn and does not count.
        put(me, 486 + 2 * 19, kBag);
        put(me, 486 + 2 * 0, kWornTotem);
        put(me, 532 + 2 * 4, kPackIncense);
        // These five runes exist in the index like the others; only their place in the bank fields
        // keeps them out of the count.
        put(me, 564 + 2 * 0, kBankRunes);
        put(me, 648 + 2 * 0, kKeyTalisman);
        player = ObjectFields::from_pairs(me);
    }
    // Spawns the object and enters it in the index, without which its guid in a slot would lead
    // nowhere.
    void item(uint64_t guid, Pairs pairs) { index.map[guid] = w.spawn(net::ObjectStore{ObjectFields::from_pairs(pairs)}); }
    // The view is made from the index and two queries. No entity here carries SelfPlayer, so the
    // player's fields are passed to the checks separately.
    net::Objects objects() {
        return net::Objects(index, w.query<const net::ObjectStore&>(), w.query<engine::Entity, engine::With<net::SelfPlayer>>());
    }
};

TEST_F(CarriedReagents, TotemsBeforeReagentsCountedInTheBagsAndTheBackpackOnly) {
    const auto o = objects();
    using Reagents = std::vector<std::pair<uint32_t, uint32_t>>;
    // `totem` and `reagent` are the answers of the two lookups, taken separately; `reason` is what
    // the combined check queues. When both are lacking, both lookups answer but only the totem
    // failure is queued.
    struct Case {
        const char* what;
        std::array<uint32_t, 2> totems;
        Reagents reagents;
        std::optional<uint32_t> totem, reagent;
        std::optional<uint8_t> reason;
    };
    // A totem of 0 is an empty slot. The rune row wants 4: the bag's 3 fall short, while counting
    // the bank would give 8 and pass. In the slot order row 2 incense are enough for the first
    // entry, the second wants 3 and is reported, and the 9 runes after it are not.
    const std::vector<Case> cases{
        {"everything carried", {0, 0}, {{kRune, 3}, {kIncense, 2}}, {}, {}, {}},
        {"a missing totem and a missing reagent: totems first", {kEarthTotem, 0}, {{99, 1}}, kEarthTotem, 99,
         kFailedTotems},
        {"the second totem", {0, kEarthTotem}, {}, kEarthTotem, {}, kFailedTotems},
        {"a worn totem is not carried", {kFireTotem, 0}, {}, kFireTotem, {}, kFailedTotems},
        {"a keyring item is not carried", {kTalisman, 0}, {}, kTalisman, {}, kFailedTotems},
        {"4 runes wanted, 3 in the bag and 5 in the bank", {0, 0}, {{kRune, 4}}, {}, kRune, kFailedReagents},
        {"the first short reagent in slot order", {0, 0}, {{kIncense, 2}, {kIncense, 3}, {kRune, 9}}, {}, kIncense,
         kFailedReagents},
        {"a bag counts as carried", {0, 0}, {{4500, 1}}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        quarnel_formats::spells::SpellDisplay spell;
        spell.totems = c.totems;
        // Slots beyond the listed reagents keep their defaults and must not ask for anything.
        for (size_t i = 0; i < c.reagents.size(); ++i) spell.reagents[i] = {c.reagents[i].first, c.reagents[i].second};
        EXPECT_EQ(first_missing_totem(spell, player, o), c.totem) << c.what;
        EXPECT_EQ(first_short_reagent(spell, player, o), c.reagent) << c.what;
        CastErrors queue;
        EXPECT_EQ(reagent_totem_refusal(133, &spell, &player, o, &queue), c.reason.has_value()) << c.what;
        const std::vector<CastFail> expected =
            c.reason ? std::vector<CastFail>{{std::nullopt, 133, Caster::Player, 0, *c.reason}} : std::vector<CastFail>{};
        EXPECT_EQ(queue.failures, expected) << c.what;
    }
    quarnel_formats::spells::SpellDisplay needy;
    // The earth totem is not carried, so with player fields this spell would be refused. The false
    // below is therefore due to the null argument.
    needy.totems = {kEarthTotem, 0};
    CastErrors queue;
    EXPECT_FALSE(reagent_totem_refusal(133, nullptr, &player, o, &queue)) << "no spell row";
    EXPECT_FALSE(reagent_totem_refusal(133, &needy, nullptr, o, &queue)) << "no player fields";
    EXPECT_TRUE(queue.failures.empty());
}

TEST(StripTokens, TokensGoWordsAreJoinedAndTrailingMarksDropped) {
    // The table shows when trailing marks go. "Spell failed." has no percent sign and keeps its
    // full stop, while "100% sure." has one and loses it, though its percent sign is no token and
    // stays. In "Not enough %d (%s)." the emptied brackets go together with the full stop.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"Requires %s.", "Requires"},
        {"Must be in %s form:", "Must be in form"},
        {"Requires %s to cast", "Requires to cast"},
        {"Not enough %d (%s).", "Not enough"},
        {"  %s  needs   %d more  ", "needs more"},
        {"Spell failed.", "Spell failed."},
        {"100% sure.", "100% sure"},
        {"%s", ""},
        {"", ""},
    };
    // The quotes in the message make leading and trailing spaces visible.
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_tokens(in), out) << '"' << in << '"';
}

TEST(FailArgs, FormNamesInAscendingBitOrderSkippingMissingAndNamelessForms) {
    // Form n belongs to bit n - 1 of the mask, so form 1 is the lowest bit and form 32 the
    // highest.
    Spells spells;
    spells.forms.insert(1, shape_form("Cat Form"));
    spells.forms.insert(3, shape_form("Travel Form"));
    spells.forms.insert(5, shape_form(""));
    spells.forms.insert(32, shape_form("Highest"));
    EXPECT_EQ(FailArgs::shapeshift_forms(spells, 0b101), (std::vector<std::string>{"Cat Form", "Travel Form"}));
    // Bits 1 to 4 ask for forms 2, 3, 4 and 5. Forms 2 and 4 are not in the table and form 5 has
    // no name, which leaves form 3.
    EXPECT_EQ(FailArgs::shapeshift_forms(spells, 0b11110), std::vector<std::string>{"Travel Form"});
    // The top bit checks that the walk over the mask reaches form 32.
    EXPECT_EQ(FailArgs::shapeshift_forms(spells, 0x80000001u), (std::vector<std::string>{"Cat Form", "Highest"}));
    EXPECT_TRUE(FailArgs::shapeshift_forms(spells, 0).empty());
}

TEST(CastFailLine, APassthroughShowsAndNamesItsText) {
    // The text is expected twice, in the second and the third field, under the general failure
    // key.
    EXPECT_EQ(CastFailLine::passthrough("Not here"), (CastFailLine{"ERR_SPELL_FAILED_S", "Not here", "Not here"}));
}

}  // namespace
}  // namespace quarnel_app::ui_action
