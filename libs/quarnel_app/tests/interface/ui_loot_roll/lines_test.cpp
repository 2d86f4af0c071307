// The loot lines of roll outcomes: the texts of choices, throws, wins and passes for the player and
// for others with the loot spam on and off, the link's colour and suffix, and the lines that wait
// for an item record or a name (tried in at most 120 frames).
#include "quarnel_app/interface/ui_loot_roll/lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_loot_roll {
namespace {

namespace qnet = ::quarnel_app::net;
using Kind = PendingLine::Kind;

// kMe is passed as the player's own GUID and decides between "You" and a name. kStranger is
// missing from the fixture's name cache, so lines about that player have to wait.
constexpr uint64_t kMe = 0x11, kOther = 0x22, kStranger = 0x33, kLoot = 0xF130000000000401ull;
// kRing has no item record until a test adds one.
constexpr uint32_t kBlade = 703, kRing = 9999, kBearSuffix = 5;
// In the link the item's number comes first and the random property third; quality 4 gives the
// colour ffa335ee.
const std::string kBladeLink = "|cffa335ee|Hitem:703:0:0:0|h[Blade]|h|r";

// A property table of 16 columns with one row: column 0 is the id that a roll names, column 7 the
// suffix added to the item's name.
quarnel_formats::item_random_properties::RandomPropertyCatalog suffixes() {
    quarnel_fixtures::DbcWriter w(16);
    w.row(quarnel_fixtures::sparse_row(16, {{0, kBearSuffix}, {7, "of the Bear"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    return *quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
}

items::ItemInfo item(std::string name, uint32_t quality) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    return i;
}

// The number and the type together say what a roll means, so they are the arguments to vary; the
// looted GUID and the slot are the same throughout.
LootRoll roll(uint64_t player, uint8_t number, uint8_t type, uint32_t entry = kBlade, uint32_t property = 0) {
    LootRoll r;
    r.looted = kLoot;
    r.player = player;
    r.slot = 2;
    r.entry = entry;
    r.random_property = property;
    r.roll_number = number;
    r.roll_type = type;
    return r;
}
PendingLine line(Kind kind, LootRoll r) { return PendingLine{r, kind}; }
// An outcome where everyone passed names no player, so such a line can lack an item record but
// never a name.
PendingLine passed(uint32_t entry, uint32_t property = 0) {
    return PendingLine{LootAllPassed{kLoot, 2, entry, property}, Kind::AllPassed};
}

// `commands` is built from the sender in `channel`, and members are initialised in the order they
// are declared, so `channel` has to come first. The catalog has to live as long as the fixture,
// since the sources point to it.
struct Lines {
    items::Items items;
    names::NameCache names;
    quarnel_formats::item_random_properties::RandomPropertyCatalog properties = suffixes();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{channel.first};
    ui_chat::feed::ChatLog chat;
    LootRolls rolls;
    bool spam = true;

    Lines() {
        items.insert_template(kBlade, item("Blade", 4));
        names.insert_player(kMe, "Aldra", std::nullopt);
        names.insert_player(kOther, "Brannoc", std::nullopt);
    }
    // The sources are put together anew for each call, so a change to `spam` or to the caches
    // counts from the next call on.
    LineSources sources() { return LineSources{items, names, &commands, kMe, items::RollCatalogs{&properties}, spam}; }
    // Words a single line without the queue, so the verdict can be checked directly; `pass`
    // instead runs the queue once, as a frame does, and writes to the chat.
    LineText text(const PendingLine& l) { return line_text(l, sources()); }
    void pass() { write_lines(rolls, sources(), chat); }
    std::vector<std::string> written() {
        std::vector<std::string> out;
        // Emptying the chat's queue makes each call return only what was written since the last
        // one, which the waiting tests rely on.
        for (auto& p : std::exchange(chat.pending, {}))
            if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&p)) {
                EXPECT_EQ(e->event.kind, ui_chat::event::ChatEventKind::Loot);
                out.push_back(e->event.text);
            }
        return out;
    }
};

TEST(LootRollLines, EachOutcomeReadsForThePlayerAndForOthers) {
    struct Case {
        const char* what;
        PendingLine line;
        bool spam;
        std::optional<std::string> text;  // none: no line at all
    };
    const std::string L = kBladeLink;
    // For an announcement, number 0 with type 0 is a chosen need and 128 with type 2 a chosen
    // greed, but 128 with 0 and 0 with 2 are passes: neither value is enough alone. The numbers 1,
    // 57 and 100 are throws, where type 1 reads need and other types greed, while 200 is no throw
    // and falls back to a pass. With the spam off, choices and throws vanish, so the won line
    // carries the throw itself, as in "(Need - 87)".
    const Case cases[] = {
        {"need selected, me", line(Kind::Announce, roll(kMe, 0, 0)), true, "You have selected Need for: " + L},
        {"need selected, other", line(Kind::Announce, roll(kOther, 0, 0)), true, "Brannoc has selected Need for: " + L},
        {"greed selected, me", line(Kind::Announce, roll(kMe, 128, 2)), true, "You have selected Greed for: " + L},
        {"greed selected, other", line(Kind::Announce, roll(kOther, 128, 2)), true,
         "Brannoc has selected Greed for: " + L},
        {"a pass, me", line(Kind::Announce, roll(kMe, 128, 0)), true, "You passed on: " + L},
        {"a pass, other", line(Kind::Announce, roll(kOther, 0, 2)), true, "Brannoc passed on: " + L},
        {"an odd pair is a pass", line(Kind::Announce, roll(kOther, 200, 1)), true, "Brannoc passed on: " + L},
        {"need throw names me too", line(Kind::Announce, roll(kMe, 57, 1)), true, "Need Roll - 57 for " + L + " by Aldra"},
        {"greed throw", line(Kind::Announce, roll(kOther, 100, 2)), true, "Greed Roll - 100 for " + L + " by Brannoc"},
        {"a throw of another type reads greed", line(Kind::Announce, roll(kOther, 1, 0)), true,
         "Greed Roll - 1 for " + L + " by Brannoc"},
        {"choices are spam", line(Kind::Announce, roll(kOther, 0, 0)), false, std::nullopt},
        {"throws are spam", line(Kind::Announce, roll(kMe, 57, 1)), false, std::nullopt},
        {"won, me", line(Kind::Won, roll(kMe, 87, 1)), true, "You won: " + L},
        {"won, other", line(Kind::Won, roll(kOther, 87, 2)), true, "Brannoc won: " + L},
        {"won without spam tells the need throw", line(Kind::Won, roll(kMe, 87, 1)), false,
         "You won: " + L + " |cff818181(Need - 87)|r"},
        {"won without spam tells the greed throw", line(Kind::Won, roll(kOther, 3, 2)), false,
         "Brannoc won: " + L + " |cff818181(Greed - 3)|r"},
        {"everyone passed", passed(kBlade), true, "Everyone passed on: " + L},
        {"everyone passed is not spam", passed(kBlade), false, "Everyone passed on: " + L},
        {"the suffix is part of the name and the link", passed(kBlade, kBearSuffix), true,
         "Everyone passed on: |cffa335ee|Hitem:703:0:5:0|h[Blade of the Bear]|h|r"},
    };
    for (const Case& c : cases) {
        // Each case gets its own fixture, so a changed `spam` does not reach the next one.
        Lines t;
        t.spam = c.spam;
        const LineText out = t.text(c.line);
        // A line kept back by the spam setting must be Silent and not waiting, or it would be
        // tried again in frame after frame. It has no text to compare.
        if (!c.text) {
            EXPECT_EQ(out.verdict, LineText::Verdict::Silent) << c.what;
            continue;
        }
        EXPECT_EQ(out.verdict, LineText::Verdict::Write) << c.what;
        EXPECT_EQ(out.text, *c.text) << c.what;
    }
}

TEST(LootRollLines, TheLinkTakesItsQualitysColourAndWhiteAboveSix) {
    // The values 7 and 250 have no colour of their own and take the white of quality 1, so an
    // unexpected quality still gives a whole link.
    const std::pair<uint32_t, const char*> cases[] = {{0, "ff9d9d9d"}, {1, "ffffffff"}, {2, "ff1eff00"},
                                                      {3, "ff0070dd"}, {4, "ffa335ee"}, {5, "ffff8000"},
                                                      {6, "ffe6cc80"}, {7, "ffffffff"}, {250, "ffffffff"}};
    for (const auto& [quality, colour] : cases) {
        Lines t;
        t.items.insert_template(kRing, item("Ring", quality));
        // This kind of line needs only the item record, so the quality is the one thing that
        // changes from case to case.
        EXPECT_EQ(t.text(passed(kRing)).text,
                  std::string("Everyone passed on: |c") + colour + "|Hitem:9999:0:0:0|h[Ring]|h|r")
            << quality;
    }
}

// A line waits, without asking twice, for what it lacks: the item record first, then the name.
TEST(LootRollLines, AMissingRecordOrNameHoldsTheLineAndIsAskedForOnce) {
    Lines t;
    // Both the ring's record and the stranger's name are missing, which shows the order in which
    // they are asked for.
    t.rolls.announce(roll(kStranger, 0, 0, kRing));
    t.pass();
    // The second pass finds the record still missing and must not send another query; the count
    // below would then be 2.
    t.pass();
    EXPECT_TRUE(t.written().empty());
    auto sent = app_test::take_sent_kinds(t.channel.second);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], qnet::ClientCommandKind::ItemQuery);

    // The earlier query was taken off the channel above, so the one command counted next can only
    // be the name's. It is sent now and not before, as the line looks for the name once the record
    // is there.
    t.items.insert_template(kRing, item("Ring", 1));
    t.pass();
    t.pass();
    EXPECT_TRUE(t.written().empty());
    sent = app_test::take_sent_kinds(t.channel.second);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], qnet::ClientCommandKind::NameQuery);

    t.names.insert_player(kStranger, "Corwen", std::nullopt);
    t.pass();
    EXPECT_EQ(t.written(), std::vector<std::string>{"Corwen has selected Need for: |cffffffff|Hitem:9999:0:0:0|h[Ring]|h|r"});
    EXPECT_TRUE(t.rolls.pending.empty());
}

// The ones that can be written go at once; the waiting ones keep their order.
TEST(LootRollLines, WaitingLinesKeepTheirOrderBehindWrittenOnes) {
    Lines t;
    // The first and the third line wait for the stranger's name, while the second names nobody and
    // the blade's record is known, so it is the only one that can be written at once.
    t.rolls.announce(roll(kStranger, 0, 0));
    t.rolls.all_passed(LootAllPassed{kLoot, 3, kBlade, 0});
    t.rolls.won(LootRollWon{roll(kStranger, 9, 2)});
    t.pass();
    EXPECT_EQ(t.written(), std::vector<std::string>{"Everyone passed on: " + kBladeLink});
    // One name frees both waiting lines in the same pass, and the choice has to be told before the
    // win, as they were queued.
    t.names.insert_player(kStranger, "Corwen", std::nullopt);
    t.pass();
    EXPECT_EQ(t.written(), (std::vector<std::string>{"Corwen has selected Need for: " + kBladeLink,
                                                     "Corwen won: " + kBladeLink}));
}

// A line is tried in at most 120 frames: a name that comes in time for the 120th try still writes
// it, one that comes later finds it gone, lost without a word.
TEST(LootRollLines, AWaitingLineIsTriedInAtMost120Frames) {
    struct Case {
        const char* what;
        int passes_before;  // passes without the name
        bool written;       // the line is written by the pass after the name came
    };
    // With 119 passes the line has been tried 119 times and the next pass, now with the name, is
    // its 120th. With 120 passes the last try has failed, and the name comes one pass too late.
    const Case cases[] = {
        {"the name comes for the 120th try", 119, true},
        {"the name comes after the 120th try", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up before the first pass so that a message written while the line waits or is
        // dropped would be counted by the last check, which expects none in both cases.
        const quarnel_fixtures::DebugLines debug;
        Lines t;
        t.rolls.won(LootRollWon{roll(kStranger, 40, 1)});
        for (int i = 0; i < c.passes_before; ++i) t.pass();
        // The line is dropped by its 120th failed pass itself and not by the one after, so the
        // queue is empty here before the name arrives.
        EXPECT_EQ(t.rolls.pending.size(), c.written ? 1u : 0u);
        t.names.insert_player(kStranger, "Corwen", std::nullopt);
        t.pass();
        EXPECT_EQ(t.written(), c.written ? std::vector<std::string>{"Corwen won: " + kBladeLink}
                                         : std::vector<std::string>{});
        // The queue ends up empty either way, once because the line was written and once because
        // it had been given up.
        EXPECT_TRUE(t.rolls.pending.empty());
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_loot_roll:"), 0u);
    }
}

}  // namespace
}  // namespace quarnel_app::ui_loot_roll
