/*
 * Builds small locks, opening spells and object fields in memory and checks the verdict the lock
 * resolver reaches for them. A lock is a row of slots tried in order: a slot must first apply to
 * the object's state and locked flag, and then yields through a carried key or a known spell that
 * opens far enough. The resolver also hands back a spell through an out parameter, which can be
 * set even when the verdict is a refusal. The check for a single spell and the check for a slot's
 * action are exercised separately, without a player.
 */
#include "quarnel_app/game/target/lock.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::target::lock {
namespace {

using quarnel_formats::spells::SpellCatalog;
using quarnel_formats::spells::SpellDisplay;

constexpr uint32_t kLockpicking = 1, kHerbalism = 2;
constexpr uint32_t kKey = 5000;

// An opening spell of a lock type whose opening skill at skill 0 is `opening`.
SpellDisplay opener(uint32_t id, uint32_t lock_type, int32_t opening) {
    SpellDisplay s;
    s.id = id;
    s.open_lock = quarnel_formats::spells::OpenLock{0, lock_type};
    // Base points and the single base die add up to the opening value, so 150 is stored as 149 +
    // 1.
    s.effect_base_points[0] = opening - 1;
    s.effect_base_dice[0] = 1;
    return s;
}

// The three lockpicking spells open 100, 150 and 300, on both sides of and exactly at the 150 that
// a level 30 object asks for. Spell 20 is the only one for the other lock type, which makes it the
// mismatch in the lockpicking cases.
SpellCatalog catalog() {
    quarnel_formats::spells::Displays d;
    d.insert(10, opener(10, kLockpicking, 100));
    d.insert(11, opener(11, kLockpicking, 150));
    d.insert(12, opener(12, kLockpicking, 300));
    d.insert(20, opener(20, kHerbalism, 75));
    return SpellCatalog::from_displays(std::move(d));
}

// Slots that are not listed stay zeroed, and kind 0 neither opens nor demands anything. The order
// of the list is the order of trial, so it decides between two slots that could both open. The
// list has to fit into LockSlots.
LockSlots slots(std::initializer_list<LockSlot> list) {
    LockSlots s{};
    size_t i = 0;
    for (const LockSlot& l : list) s[i++] = l;
    return s;
}

TEST(LockLadder, VerdictsByKeySpellAndSkill) {
    const SpellCatalog spells = catalog();
    // Empty fields stand for skill 0, but the pointer to them is not null, which key slots depend
    // on.
    const ObjectFields player;
    const GoLockFacts closed{1, 30, true};  // state 1, level 30, locked
    struct Case {
        const char* name;
        LockSlots lock;
        std::set<uint32_t> known;
        bool has_key;
        GoLockFacts facts;
        LockVerdict want;
        // The lowest known spell of the slot's lock type, even one that is too weak: with 10 and
        // 11 known and 150 needed, 10 is told while 11 opens. Slots that do not apply leave it
        // empty.
        std::optional<uint32_t> first;
    } cases[] = {
        {"no slot of kind 1 or 2: unlocked", slots({{0, 1, 0, 1}, {3, 1, 0, 1}, {7, 9, 9, 9}}), {11}, true, closed,
         LockVerdict::unlocked(), std::nullopt},
        {"a carried key", slots({{1, kKey, 0, 1}}), {}, true, closed, LockVerdict::key(kKey), std::nullopt},
        {"a missing key: refused", slots({{1, kKey, 0, 1}}), {11}, false, closed, LockVerdict::refused(), std::nullopt},
        {"skill 0 on level 30 needs 150: spell 11 suffices", slots({{2, kLockpicking, 0, 1}}), {10, 11}, false, closed,
         LockVerdict::spell(11), 10},
        {"the lowest known spell that suffices wins", slots({{2, kLockpicking, 0, 1}}), {12, 11}, false, closed,
         LockVerdict::spell(11), 11},
        {"too little skill: refused, the first spell still told", slots({{2, kLockpicking, 200, 1}}), {10, 11}, false,
         closed, LockVerdict::refused(), 10},
        {"a spell of another lock type does not count", slots({{2, kLockpicking, 1, 1}}), {20}, false, closed,
         LockVerdict::refused(), std::nullopt},
        {"no known spells: refused", slots({{2, kLockpicking, 1, 1}}), {}, false, closed, LockVerdict::refused(),
         std::nullopt},
        {"the first slot that yields decides", slots({{2, kHerbalism, 50, 1}, {1, kKey, 0, 1}}), {20}, true, closed,
         LockVerdict::spell(20), 20},
        {"a slot whose action does not apply is passed over", slots({{1, kKey, 0, 0}, {2, kHerbalism, 50, 1}}), {20},
         true, closed, LockVerdict::spell(20), 20},
        {"state 2 opens only through action 4", slots({{1, kKey, 0, 5}, {2, kHerbalism, 50, 3}}), {20}, true,
         {2, 30, true}, LockVerdict::refused(), std::nullopt},
        {"action 4 in state 2", slots({{1, kKey, 0, 4}}), {}, true, {2, 30, false}, LockVerdict::key(kKey),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const bool key = c.has_key;
        // The inputs point at the case's set and at locals, so these must outlive the call.
        LockInputs in{&c.known, &spells, nullptr, &player, [key](uint32_t entry) { return key && entry == kKey; }};
        // Declared anew for each case, so that a spell told by an earlier one cannot leak into the
        // next.
        std::optional<uint32_t> first;
        EXPECT_EQ(resolve_lock(c.lock, 8, in, c.facts, first), c.want) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
    }
}

TEST(LockLadder, MissingInputsRefuseAndZeroSlotsUnlock) {
    const SpellCatalog spells = catalog();
    const std::set<uint32_t> known{11};
    const LockSlots lock = slots({{1, kKey, 0, 1}, {2, kLockpicking, 0, 1}});
    const GoLockFacts closed{1, 1, true};
    std::optional<uint32_t> first;
    auto carries = [](uint32_t) { return true; };
    // A count of 0 wins over the two filled slots.
    EXPECT_EQ(resolve_lock(lock, 0, {&known, &spells, nullptr, nullptr, carries}, closed, first), LockVerdict::unlocked());
    EXPECT_EQ(resolve_lock(lock, 8, {&known, nullptr, nullptr, nullptr, carries}, closed, first), LockVerdict::refused())
        << "without the player's fields no key matches, without the catalog no spell";
    // Without player fields the key slot yields nothing although carries says yes. The second slot
    // still opens, since the 150 of spell 11 is ample at level 1.
    EXPECT_EQ(resolve_lock(lock, 8, {&known, &spells, nullptr, nullptr, carries}, closed, first), LockVerdict::spell(11));
    EXPECT_EQ(LockVerdict::refused().number(), 3);
    EXPECT_EQ(LockVerdict::key(1).number(), 2);
}

TEST(LockLadder, SpellOpensLockIgnoresSkillAndKnowledge) {
    const LockSlots lock = slots({{1, kKey, 0, 1}, {2, kLockpicking, 9999, 1}});
    // An opening value of 1 passes against a required 9999, and the key slot in front does not get
    // in the way.
    EXPECT_TRUE(spell_opens_lock(lock, 8, opener(10, kLockpicking, 1), {1, 60, true}));
    EXPECT_FALSE(spell_opens_lock(lock, 8, opener(10, kLockpicking, 1), {1, 60, false})) << "action 1 needs a lock";
    EXPECT_FALSE(spell_opens_lock(lock, 8, opener(20, kHerbalism, 1), {1, 60, true}));
    EXPECT_FALSE(spell_opens_lock(lock, 8, SpellDisplay{}, {1, 60, true})) << "no open-lock effect";
}

TEST(LockLadder, ActionsAndFacts) {
    struct Case {
        // Action 0 wants the object unlocked and action 1 wants it locked, while action 4 follows
        // state 2. The unlisted number 9 passes in state 1 when locked and fails in state 2 when
        // unlocked.
        uint32_t action, state;
        bool locked, want;
    } cases[] = {
        {0, 1, false, true}, {0, 1, true, false}, {1, 1, true, true}, {1, 1, false, false}, {2, 0, false, true},
        {2, 1, false, false}, {3, 1, true, true}, {3, 0, false, false}, {4, 2, false, true}, {4, 1, false, false},
        {5, 0, false, true}, {9, 1, true, true}, {9, 2, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(action_applies(c.action, {c.state, 0, c.locked}), c.want) << c.action << " in state " << c.state;

    const ObjectFields chest = ObjectFields::from_pairs({{9, 0x2}, {22, 40}});
    EXPECT_EQ(go_facts(&chest, 1), (GoLockFacts{1, 40, true}));
    // With null fields the passed state 1 is dropped too, and the facts are all zero.
    EXPECT_EQ(go_facts(nullptr, 1), (GoLockFacts{0, 0, false}));
}

}  // namespace
}  // namespace quarnel_app::target::lock
