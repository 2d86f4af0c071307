// The spellbook's pure core: the tabs and the order of their spells for a player's race and class,
// rank numbers, the views with weapon icons and form marks, what counts as a change of the book or
// of the current casts, and which tab a learned spell flashes.
#include "quarnel_app/interface/ui_spellbook/book.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/tests/interface/ui_spellbook/book_tables.hpp"

namespace quarnel_app::ui_spellbook {
namespace {

using namespace book_tables;
using Ids = std::vector<uint32_t>;

// A set is walked in id order, so the order expected in the tabs has to come from the book's own
// sorting.
const std::set<uint32_t> kEverything{kBoltR9, kBoltR10, kBoltR1, kFrostNova, kFireball, kScorch, kMystery,
                                     kAttack, kShoot,   kTrade,  kHidden,   kCraft,    kBear,   kArcaneMind};

// The key is the skill line's id, or 0 for the General tab that takes spells without a usable
// line. Two tabs can share a name, so the key is what tells them apart.
struct Tab {
    uint32_t key;
    std::string name;
    std::optional<std::string> texture;
    Ids spells;
};

void expect_tabs(const std::vector<TabRecord>& built, const std::vector<Tab>& want) {
    // A size mismatch leaves this function before the loop can index past the end of built. It
    // does not end the calling test, which goes on to its next case.
    ASSERT_EQ(built.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(built[i].key, want[i].key);
        EXPECT_EQ(built[i].name, want[i].name);
        EXPECT_EQ(built[i].texture, want[i].texture);
        EXPECT_EQ(built[i].spells, want[i].spells);
    }
}

TEST(SpellbookTabs, TabsAndRanksStandInTheirOrderForEachOwner) {
    // The cases point at this catalog, so it has to outlive them.
    const auto lines = skill_lines();
    const auto table = spells();
    const std::optional<std::string> kick{std::string(kGeneralTexture)};
    struct Case {
        const char* what;
        const quarnel_formats::skill_lines::SkillLineCatalog* lines;
        BookOwner owner;
        std::vector<Tab> tabs;
    };
    // The tab with key 0 stands first, and the rest follow by name and then key. That is why the
    // line without a row, also shown as "General", comes last, after Frost. Within a tab spells go
    // by name, then rank number: "Frost Nova" precedes "Frostbolt" because a space sorts before a
    // letter. The mage's class bit, 1 << 7, is not in Arcane's mask of 1, so Arcane Mind moves to
    // the General tab with key 0.
    const std::vector<Case> cases = {
        {"a mage: the class-1 line is not his, its spell goes to General",
         &lines,
         {kHuman, kMage, 0},
         {{0, "General", kick, {kArcaneMind, kAttack, kBear, kShoot}},
          {kFire, "Fire", std::nullopt, {kFireball}},
          {kFireToo, "Fire", std::nullopt, {kScorch}},
          {kFrost, "Frost", "Interface\\Icons\\Spell_Frost", {kFrostNova, kBoltR1, kBoltR9, kBoltR10}},
          {kRowless, "General", std::nullopt, {kMystery}}}},
        {"class 1: the line has its tab",
         &lines,
         {kHuman, kWarrior, 0},
         {{0, "General", kick, {kAttack, kBear, kShoot}},
          {kArcane, "Arcane", std::nullopt, {kArcaneMind}},
          {kFire, "Fire", std::nullopt, {kFireball}},
          {kFireToo, "Fire", std::nullopt, {kScorch}},
          {kFrost, "Frost", "Interface\\Icons\\Spell_Frost", {kFrostNova, kBoltR1, kBoltR9, kBoltR10}},
          {kRowless, "General", std::nullopt, {kMystery}}}},
        {"no player: race and class 0 skip the race and class rules",
         &lines,
         {},
         {{0, "General", kick, {kAttack, kBear, kShoot}},
          {kArcane, "Arcane", std::nullopt, {kArcaneMind}},
          {kFire, "Fire", std::nullopt, {kFireball}},
          {kFireToo, "Fire", std::nullopt, {kScorch}},
          {kFrost, "Frost", "Interface\\Icons\\Spell_Frost", {kFrostNova, kBoltR1, kBoltR9, kBoltR10}},
          {kRowless, "General", std::nullopt, {kMystery}}}},
        {"no skill lines: one General tab",
         nullptr,
         {kHuman, kMage, 0},
         {{0, "General", kick,
           {kArcaneMind, kAttack, kBear, kFireball, kFrostNova, kBoltR1, kBoltR9, kBoltR10, kMystery, kScorch, kShoot}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_tabs(build_book(kEverything, table.catalog, c.lines, c.owner), c.tabs);
    }
    // With no spells there are no tabs at all, not even an empty General.
    EXPECT_TRUE(build_book({}, table.catalog, &lines, {}).empty());
    EXPECT_TRUE(build_book({kTrade, kHidden, kCraft, 99999}, table.catalog, &lines, {}).empty())
        << "trade, hidden, craft-window and unknown spells stay out of the book";
}

TEST(SpellbookTabs, TheRankNumberIsTheFirstRunOfDigits) {
    // A number too large for 64 bits stops at this value and does not wrap round to a small rank.
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        std::optional<std::string> rank;
        uint64_t number;
    };
    // Reading stops at the first character after the digits, so "12a 7" gives 12. Leading zeros do
    // not count, and a rank without digits gives 0, the same as no rank.
    const std::vector<Case> cases = {
        {"Rank 3", 3},      {"Rank 10", 10},    {"Apprentice", 0},      {std::nullopt, 0}, {"", 0},
        {"12a 7", 12},      {"Rank 007", 7},    {"Rank 99999999999999999999999", kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank.value_or("(none)"));
        // The key is compared as name, number, then rank text. The text still separates ranks that
        // share a number, such as "Apprentice" and an empty rank, which both have 0.
        const SortKey key = spell_sort_key_of("Frostbolt", c.rank);
        EXPECT_EQ(std::get<0>(key), "Frostbolt");
        EXPECT_EQ(std::get<1>(key), c.number);
        EXPECT_EQ(std::get<2>(key), c.rank.value_or(""));
    }
    const auto table = spells();
    // A spell that is not in the catalog gets an empty key instead of an error.
    EXPECT_EQ(spell_sort_key(table.catalog, 99999), SortKey("", 0, "")) << "a spell the catalog lacks";
    // As numbers 9 comes before 10; as text "Rank 10" would come before "Rank 9".
    EXPECT_LT(spell_sort_key(table.catalog, kBoltR9), spell_sort_key(table.catalog, kBoltR10));
}

TEST(SpellbookViews, SlotsCarryTheirTabsIconsPassiveMarksAndTheCurrentForm) {
    const auto lines = skill_lines();
    const auto table = spells();
    const auto tabs = build_book(kEverything, table.catalog, &lines, {kHuman, kMage, 0});
    // A slot that is absent gives "(missing)", so it cannot be mistaken for a slot that has no
    // texture.
    const auto icon_of = [](const SpellBookState& book, uint32_t spell) {
        for (const auto& slot : book.slots)
            if (slot.spell_id == spell) return slot.texture;
        return std::optional<std::string>("(missing)");
    };

    // Without a ranged weapon icon the shot keeps its own; with one it shows the weapon's.
    const WeaponIcon melee_only = [](const SpellDisplay& s) -> std::optional<std::string> {
        if (s.effect_kinds[0] == 78) return "Interface\\Icons\\Sword";
        return std::nullopt;
    };
    // This one answers for the shot and leaves other spells to melee_only, which it holds by
    // reference.
    const WeaponIcon with_bow = [&](const SpellDisplay& s) -> std::optional<std::string> {
        if (s.id == kShoot) return "Interface\\Icons\\Bow";
        return melee_only(s);
    };
    SpellBookState book = make_views(tabs, table.catalog, melee_only);
    EXPECT_EQ(icon_of(book, kAttack), "Interface\\Icons\\Sword");
    EXPECT_EQ(icon_of(book, kShoot), "Interface\\Icons\\Shoot");
    EXPECT_EQ(icon_of(make_views(tabs, table.catalog, with_bow), kShoot), "Interface\\Icons\\Bow");
    // An empty callback is allowed, and each spell then keeps its own icon.
    EXPECT_EQ(icon_of(make_views(tabs, table.catalog, {}), kAttack), "Interface\\Icons\\Attack");

    ASSERT_EQ(book.tabs.size(), 5u);
    // Each offset is the sum of the counts before it: 4, then 4 + 1 = 5, 5 + 1 = 6 and 6 + 4 = 10.
    // The last tab's one spell brings the total to the 11 slots checked below.
    const std::vector<std::pair<uint32_t, uint32_t>> offsets = {{0, 4}, {4, 1}, {5, 1}, {6, 4}, {10, 1}};
    for (size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(book.tabs[i].offset, offsets[i].first) << i;
        EXPECT_EQ(book.tabs[i].spell_count, offsets[i].second) << i;
    }
    ASSERT_EQ(book.slots.size(), 11u);
    EXPECT_EQ(book.slots[0].spell_id, kArcaneMind);
    EXPECT_TRUE(book.slots[0].passive);
    EXPECT_FALSE(book.slots[1].passive);
    // Frost starts at slot 6 with Frost Nova, followed by rank 1 at 7 and rank 9 at 8.
    EXPECT_EQ(book.slots[8].rank, "Rank 9");
    // make_views leaves these fields at their empty values. Cooldowns and the form mark are filled
    // in by separate calls, so they can change without the book being built again.
    for (const auto& slot : book.slots) {
        EXPECT_FALSE(slot.cooldown);
        EXPECT_FALSE(slot.autocast);
        EXPECT_EQ(slot.action, 0u);
        EXPECT_FALSE(slot.current);
    }

    mark_current_form(book, table.catalog, kBearForm);
    for (const auto& slot : book.slots) EXPECT_EQ(slot.current, slot.spell_id == kBear) << slot.spell_id;
    // No spell here has form 6. The call must also take away the mark left on Bear Form, so it has
    // to write every slot and not just the matching one.
    mark_current_form(book, table.catalog, kBearForm + 1);
    for (const auto& slot : book.slots) EXPECT_FALSE(slot.current) << slot.spell_id;
}

TEST(SpellbookViews, ACooldownStartMovesOntoTheInterfaceClock) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    const auto table = spells();
    const auto lines = skill_lines();
    // The book holds two slots, Frost Nova at 0 and the bolt at 1, so one call shows a slot with a
    // cooldown next to one without.
    const SpellBookState base =
        make_views(build_book({kFrostNova, kBoltR9}, table.catalog, &lines, {}), table.catalog, {});
    // This instant and each case's clock_seconds are the same moment read on two clocks. The
    // distance from it to the cooldown's start is what carries over to the interface's clock.
    const Clock::time_point clock_at = Clock::now();
    // The display is copied to give it an 8 second recovery, which leaves the catalog's entry as
    // it was.
    SpellDisplay bolt = *table.get(kBoltR9);
    bolt.recovery_ms = 8000;
    struct Case {
        const char* what;
        double clock_seconds;
        Clock::duration started;  // from the instant the clock was read
        int64_t start_ms;
    };
    // A clock of 100 s is 100000 ms, so a start 1500 ms earlier is 98500 and one 250 ms later is
    // 100250. Half a millisecond gives 100000.5, rounded to 100001. Converting a double that is
    // not a number or is out of range to an integer is undefined in C++, so those two cases expect
    // fixed results: 0 and the largest value.
    const std::vector<Case> cases = {
        {"started before the clock was read", 100.0, -1500ms, 98500},
        {"started after it", 100.0, 250ms, 100250},
        {"half a millisecond rounds away from zero", 100.0, std::chrono::microseconds(500), 100001},
        {"a clock that is not a number", std::nan(""), 0ms, 0},
        {"a clock too large for the milliseconds", 1e300, 0ms, INT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spell::cooldowns::Cooldowns cooldowns;
        cooldowns.start_spell(kBoltR9, bolt, 0, clock_at + c.started, nullptr);
        SpellBookState book = base;
        // The present is one second after the clock reading. Even the earliest start, 1.5 s before
        // that reading, leaves 5.5 s of the 8 to run, so every case still has a cooldown to show.
        fill_cooldowns(book, table.catalog, cooldowns, clock_at + 1s, clock_at, c.clock_seconds);
        ASSERT_EQ(book.slots[1].spell_id, kBoltR9);
        // The checks below read through the optional, so the test must stop here if it is empty.
        ASSERT_TRUE(book.slots[1].cooldown);
        EXPECT_EQ(book.slots[1].cooldown->start_ms, c.start_ms);
        EXPECT_EQ(book.slots[1].cooldown->duration_ms, 8000u);
        EXPECT_TRUE(book.slots[1].cooldown->enabled);
        EXPECT_FALSE(book.slots[0].cooldown) << "a spell without a cooldown";
    }
    spell::cooldowns::Cooldowns ran_out;
    // Started 9 s ago with 8 s to run, this cooldown ended a second before the present passed
    // below.
    ran_out.start_spell(kBoltR9, bolt, 0, clock_at - 9s, nullptr);
    SpellBookState book = base;
    fill_cooldowns(book, table.catalog, ran_out, clock_at, clock_at, 100.0);
    EXPECT_FALSE(book.slots[1].cooldown) << "a cooldown that has run out shows none";
}

TEST(SpellbookViews, OnlyBookFieldsChangeTheBookAndOnlyCurrentMarksTheRing) {
    const auto table = spells();
    const auto lines = skill_lines();
    // With no owner the slots are three in General, one each in Arcane and the two Fires, four in
    // Frost and one in the last tab. Slot 1 is Bear Form and slot 8 the rank 9 bolt, so each edit
    // below really alters its field.
    const SpellBookState base = make_views(build_book(kEverything, table.catalog, &lines, {}), table.catalog, {});
    struct Case {
        const char* what;
        std::function<void(SpellBookState&)> edit;
        bool book, ring;
    };
    // A cooldown sets neither flag, since it changes neither what the book lists nor which cast is
    // current. A further slot sets both, because the old and new slots no longer pair up one to
    // one.
    const std::vector<Case> cases = {
        {"nothing", [](SpellBookState&) {}, false, false},
        {"a cooldown", [](SpellBookState& b) { b.slots[2].cooldown = quarnel_ui::script::action::Cooldown{1000, 1500, true}; }, false, false},
        {"a current mark", [](SpellBookState& b) { b.slots[2].current = true; }, false, true},
        {"a rank text", [](SpellBookState& b) { b.slots[8].rank = "Rank 8"; }, true, false},
        {"a texture", [](SpellBookState& b) { b.slots[1].texture.reset(); }, true, false},
        {"a passive mark", [](SpellBookState& b) { b.slots[1].passive = true; }, true, false},
        {"a spell in place of another", [](SpellBookState& b) { b.slots[1].spell_id = kScorch; }, true, false},
        {"a tab name", [](SpellBookState& b) { b.tabs[1].name = "Flame"; }, true, false},
        {"one slot more", [](SpellBookState& b) { b.slots.push_back(b.slots[0]); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each edit works on its own copy, so base remains the unchanged side of every comparison.
        SpellBookState changed = base;
        c.edit(changed);
        const BookChanges got = book_changes(base, changed);
        EXPECT_EQ(got.book, c.book);
        EXPECT_EQ(got.ring, c.ring);
    }
}

TEST(SpellbookViews, ALearnedSpellFlashesTheTabItLandedIn) {
    const auto table = spells();
    const auto lines = skill_lines();
    const BookOwner warrior{kHuman, kWarrior, 0};
    const auto tabs = build_book(kEverything, table.catalog, &lines, warrior);
    using Flashes = std::vector<std::pair<uint32_t, uint32_t>>;
    // Tab numbers count from 1 in the order built for a warrior: General 1, Arcane 2, Fire 3 and
    // 4, Frost 5, and the line without a row 6. The answers keep the order in which the spells
    // were learned, and spells the book leaves out give no entry.
    EXPECT_EQ(tab_flashes({kArcaneMind, kTrade, kCraft, 99999, kBoltR1, kAttack, kMystery}, tabs, table.catalog,
                          &lines, warrior),
              (Flashes{{kArcaneMind, 2}, {kBoltR1, 5}, {kAttack, 1}, {kMystery, 6}}));
    // A spell whose tab the book does not hold (the book was built without it) flashes nothing.
    const auto frost_only = build_book({kFrostNova}, table.catalog, &lines, warrior);
    // The bolt is not in this book either, but its Frost tab is, and as the only tab it has number
    // 1. What counts is that the tab exists, not that the spell is listed in it.
    EXPECT_EQ(tab_flashes({kFireball, kBoltR9}, frost_only, table.catalog, &lines, warrior), (Flashes{{kBoltR9, 1}}));
}

}  // namespace
}  // namespace quarnel_app::ui_spellbook
