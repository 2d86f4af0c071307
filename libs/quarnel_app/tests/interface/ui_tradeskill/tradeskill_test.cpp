// The trade-skill window: the recipe rules (difficulty, made count), the openers, the recipe list
// pushed with its events, and DoTradeSkill's repeat on a recording cast ladder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_tradeskill/profession_tables.hpp"
#include "quarnel_app/interface/ui_craft/craft.hpp"
#include "quarnel_app/interface/ui_tradeskill/feed.hpp"
#include "quarnel_app/interface/ui_tradeskill/recipe.hpp"
#include "quarnel_app/interface/ui_tradeskill/tradeskill.hpp"
#include "quarnel_formats/spell_focus.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::ui_tradeskill {
namespace {

using namespace profession_tables;
using creature_anim::CastEvent;
using spell::cast_send::CastSend;
using Lines = std::vector<std::string>;
using D = TradeSkillDifficulty;

TEST(TradeSkillRecipe, DifficultyFollowsTheTrivialRanks) {
    struct Case {
        uint32_t high, low, value;
        D expected;
    };
    // Each row is high, low, value. From the higher rank up a recipe is trivial, from the middle
    // up easy, from the lower rank up medium, and below that optimal. The middle rounds down: 40
    // and 15 give 27, so 27 is easy and 26 medium; 100 without a lower rank gives 75 and 87. In
    // the last row the ranks are one apart, so the middle falls on the lower one and medium has no
    // room left.
    const Case cases[] = {
        // No lower rank and a higher one below 25: the lower one is 0, the middle 10.
        {20, 0, 10, D::Easy},      {20, 0, 9, D::Medium},   {20, 0, 20, D::Trivial}, {20, 0, 0, D::Medium},
        // No lower rank: 25 below the higher one.
        {100, 0, 74, D::Optimal},  {100, 0, 75, D::Medium}, {100, 0, 87, D::Easy},
        {40, 15, 27, D::Easy},     {40, 15, 26, D::Medium}, {40, 15, 14, D::Optimal},
        {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFEu, D::Easy},
    };
    for (const Case& c : cases) {
        quarnel_formats::skill_lines::SlaInfo ability;
        ability.trivial_high = c.high;
        ability.trivial_low = c.low;
        EXPECT_EQ(difficulty(ability, c.value), c.expected) << c.high << "/" << c.low << " at " << c.value;
    }
}

TEST(TradeSkillRecipe, MadeCountFromTheFirstEffect) {
    struct Case {
        uint32_t effect;
        int32_t base, dice, sides;
        std::pair<uint32_t, uint32_t> made;
    };
    // The least is base plus dice and the most is base plus dice times sides, so 1, 1, 3 gives 2
    // to 4. Without dice the sides do not matter and 4 stays 4. The negative row would come to -6
    // and -14, and both ends are raised to 1. An effect other than 24 counts as one made item
    // whatever its numbers say.
    const Case cases[] = {
        {24, 0, 0, 0, {1, 1}}, {24, 1, 1, 3, {2, 4}}, {24, -5, -1, 9, {1, 1}},
        {24, 4, 0, 9, {4, 4}}, {53, 9, 9, 9, {1, 1}},
    };
    for (const Case& c : cases) {
        SpellDisplay s;
        s.effect_kinds[0] = c.effect;
        s.effect_base_points[0] = c.base;
        s.effect_base_dice[0] = c.dice;
        s.effect_die_sides[0] = c.sides;
        EXPECT_EQ(made_count(s), c.made) << c.effect << " " << c.base << "+" << c.dice << "d" << c.sides;
    }
}

// Every row the window shows ("name kind available"), and per recipe its made count and tools.
constexpr const char* kViews =
    "function rows() local out = {} for i = 1, GetNumTradeSkills() do local n, k, a = GetTradeSkillInfo(i) "
    "out[#out + 1] = n .. ' ' .. k .. ' ' .. a end return table.concat(out, ', ') end "
    "function find(w) for i = 1, GetNumTradeSkills() do if GetTradeSkillInfo(i) == w then return i end end end "
    "function made(w) local lo, hi = GetTradeSkillNumMade(find(w)) return lo .. '-' .. hi end "
    "function tools(w) local a, b, c, d = GetTradeSkillTools(find(w)) "
    "return tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) .. ',' .. tostring(d) end";

// Runs the window's systems one at a time on the shared profession world. A test queues an opener,
// runs the open step and then the feed, and can look at the resources and the fired events between
// any two steps.
struct TradeSkillWorld : ProfessionWorld {
    // The helper functions become globals of the interpreter, so every later text() or eval() can
    // call them. They read the list the feed last pushed, not the world itself.
    TradeSkillWorld() { eval(kViews); }
    void opener(uint32_t spell) { w.res_mut<TradeSkillOpens>()->spells.push_back(spell); }
    void open_skills() { systems.run<&open_trade_skill>("open_trade_skill"); }
    void feed() { systems.run<&feed_trade_skill>("feed_trade_skill"); }
    TradeSkillRepeat& repeat() { return *w.res_mut<TradeSkillRepeat>(); }
    // Empty means that no trade-skill window is open.
    std::optional<uint32_t> line() { return w.res<TradeSkillOpen>()->line; }
};

TEST(TradeSkillOpeners, OpenTheBookOrTheCraftWindow) {
    struct Case {
        const char* name;
        uint32_t opener;
        std::optional<uint32_t> line;
        ui_craft::CraftOpen craft;
    };
    // Three things decide the outcome: the sign of the opener's craft type (none, -3 or 1 here),
    // whether a skill line lists the spell, and which line that is. The craft column is left at
    // its default wherever the craft window must stay untouched.
    const Case cases[] = {
        {"an opener without a craft type opens its line", kSmithOpener, kSmithing, {}},
        {"a negative craft type counts as none", kNegativeOpener, kSmithing, {}},
        {"a positive craft type opens the craft window instead", kEnchantOpener, std::nullopt, {kEnchanting, 1}},
        {"an opener without a skill line is dropped", kLostOpener, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that a line opened by one row cannot pass for the result
        // of the next.
        TradeSkillWorld t;
        t.opener(c.opener);
        t.open_skills();
        EXPECT_EQ(t.line(), c.line);
        EXPECT_EQ(*t.w.res<ui_craft::CraftOpen>(), c.craft);
        // The queue is emptied even when the opener led nowhere; otherwise a dropped opener would
        // be tried again on each run.
        EXPECT_TRUE(t.w.res<TradeSkillOpens>()->spells.empty());
    }
}

TEST(TradeSkillOpeners, TheSameLineKeepsARunningRepeatAnotherLineClearsIt) {
    TradeSkillWorld t;
    t.opener(kSmithOpener);
    t.open_skills();
    // The repeat is set by hand, since the opener alone decides here whether it survives.
    t.repeat() = {kBar, 3};
    t.opener(kNegativeOpener);  // the same line
    t.open_skills();
    EXPECT_EQ(t.repeat(), (TradeSkillRepeat{kBar, 3}));
    // Any line other than Smithing will do: the next Smithing opener then counts as a change of
    // line and must reset the repeat.
    t.w.res_mut<TradeSkillOpen>()->line = 40;
    t.opener(kSmithOpener);
    t.open_skills();
    EXPECT_EQ(t.line(), kSmithing);
    EXPECT_EQ(t.repeat(), TradeSkillRepeat{});
}

TEST(TradeSkillOpeners, BeforeTheSkillTablesAnOpenerIsDropped) {
    TradeSkillWorld t;
    // With the tables gone the opener cannot be matched to a line. It is consumed all the same and
    // does not wait for them to load.
    t.w.remove_resource<ui_spellbook::SkillLines>();
    t.opener(kSmithOpener);
    t.open_skills();
    EXPECT_FALSE(t.line());
    EXPECT_TRUE(t.w.res<TradeSkillOpens>()->spells.empty());
}

TEST(TradeSkillFeed, ShowsTheKnownRecipesOfTheLineThenUpdatesAndCloses) {
    TradeSkillWorld t;
    t.feed();
    EXPECT_TRUE(t.events().empty()) << "nothing while closed";
    t.opener(kSmithOpener);
    t.open_skills();
    // The first feed after opening announces the window with SHOW alone; later changes come as
    // UPDATE. Reading the events also takes them, so each check sees just what happened since the
    // one before.
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_SHOW"}));
    EXPECT_EQ(t.text("return GetTradeSkillLine()"), "Blacksmithing");
    // The bar's made item is cached (class 7, no sub-class name table: an empty header name); the
    // ring's is not, so it sits under the no-sub-class header. Smithing 10: the bar (trivial 20, no
    // lower rank) is easy, the ring (15 to 40) optimal. The unknown recipe is left out.
    EXPECT_EQ(t.text("return rows()"), " header 0, Copper Bar easy 3,  header 0, Copper Ring optimal 0")
        << "reagents for three bars; the ring has no reagents";
    // The ring has base 1 and one die of three sides, hence 2 to 4; the bar has neither base nor
    // dice and falls back to 1.
    EXPECT_EQ(t.text("return made('Copper Ring')"), "2-4");
    EXPECT_EQ(t.text("return made('Copper Bar')"), "1-1");
    // The hammer's template is not cached yet: it is left out until it arrives.
    EXPECT_EQ(t.text("return tools('Copper Bar')"), "nil,nil,nil,nil") << "no focus names without the table";

    // Nothing in the world changed since the last feed, so the comparison with the previous
    // snapshot must keep the event from firing.
    t.feed();
    EXPECT_TRUE(t.events().empty()) << "an equal snapshot is not pushed again";

    // Three things arrive before the next feed: the hammer's name, the ring's made item and the
    // focus names. They are compared as one snapshot and so give a single UPDATE.
    t.w.res_mut<items::Items>()->insert_template(kHammer, item("Blacksmith Hammer"));
    t.w.res_mut<items::Items>()->insert_template(kRod, item("Runed Rod", 7, 3));
    RecordBuilder focus(11);
    focus.row({{0, RecordBuilder::u(kAnvil)}, {1, focus.s("Anvil")}});
    t.w.insert_resource(SpellFocus{quarnel_formats::spell_focus::SpellFocusCatalog::from_records(focus.build())});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_UPDATE"}));
    // The focus is listed as present however far the anvil is; the hammer is not carried.
    EXPECT_EQ(t.text("return tools('Copper Bar')"), "Anvil,1,Blacksmith Hammer,nil");
    // Sub-class 3 puts the ring's group ahead of the bar's sub-class 7, where it came last while
    // its item was unknown. Recipe indexes shift with this, which is why the script helpers look
    // recipes up by name.
    EXPECT_EQ(t.text("return rows()"), " header 0, Copper Ring optimal 0,  header 0, Copper Bar easy 3")
        << "the ring's made item arrived: its header follows it";

    // Carrying the tool changes only its own flag, from nil to 1, and that alone is enough for a
    // new push.
    t.carry(1, 0x4000000000000009ull, kHammer, 1);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_UPDATE"}));
    EXPECT_EQ(t.text("return tools('Copper Bar')"), "Anvil,1,Blacksmith Hammer,1");

    // A changed repeat count fires its own event on top of the list update, in this order.
    t.repeat() = {kBar, 4};
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_UPDATE", "UPDATE_TRADESKILL_RECAST"}));
    EXPECT_EQ(t.text("return GetTradeskillRepeatCount()"), "4");

    // Clearing the line is all it takes to close: the next feed sees the window gone and says so
    // once, and the one after stays silent.
    t.w.res_mut<TradeSkillOpen>()->line.reset();
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_CLOSE"}));
    t.feed();
    EXPECT_TRUE(t.events().empty());
}

// The drain's road with a ladder that records each cast and refuses once the reagents run out.
struct RecordingLadder {
    // A total over the ladder's whole life, not per request, because the recorded casts are never
    // cleared.
    uint32_t reagents_for = 100;
    std::vector<uint32_t> casts;
    CastSend operator()(uint32_t spell) {
        casts.push_back(spell);
        // The cast is recorded before it is judged, so refused attempts show up in the list too.
        // With 3 allowed, the fourth call finds four entries and is refused.
        return casts.size() <= reagents_for ? CastSend::Sent : CastSend::Refused;
    }
};

// Drives drain_requests directly with its own open line and repeat. These are separate from the
// world's resources of the same types, so changing them here does not reach feed(), and the feed's
// view does not reach them.
struct DrainWorld : TradeSkillWorld {
    RecordingLadder ladder;
    TradeSkillOpen open{kSmithing};
    TradeSkillRepeat state;
    // Ore for five bars when the interface asks; the ladder decides how many casts still go out.
    DrainWorld() {
        // Four more ore beside the six already carried make ten, enough for five bars.
        carry(1, 0x4000000000000002ull, kOre, 4);
        opener(kSmithOpener);
        open_skills();
        // The script can only find a recipe by name once the list has been pushed. The SHOW event
        // this causes is thrown away so that tests start with no events waiting.
        feed();
        (void)events();
    }
    void drain(std::vector<CastEvent> events = {}) {
        // The lambda goes through this so that casts land in the member ladder; handing over the
        // ladder by value would record them in a copy.
        drain_requests(ui(), open, state, events, me, [this](uint32_t spell) { return ladder(spell); });
    }
    CastEvent event(CastEvent::Kind kind, uint32_t spell = kBar) { return CastEvent{kind, {}, {}, me, 1, spell}; }
    void go(int times) {
        // One drain per Go, as if each cast finished in a frame of its own.
        for (int i = 0; i < times; ++i) drain({event(CastEvent::Kind::Go)});
    }
};

TEST(TradeSkillRepeat, FiveWithReagentsForThreeStaysArmedAfterTheLocalRefusal) {
    DrainWorld t;
    t.ladder.reagents_for = 3;
    t.eval("DoTradeSkill(find('Copper Bar'), 5)");
    t.drain();
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 5}));
    // The request has already sent the first bar. Each Go then lowers the count and tries the next
    // one: 5 to 4, 4 to 3, 3 to 2. The count falls before the cast is tried, so the refusal on the
    // third Go still leaves 2 and not 3.
    t.go(3);
    EXPECT_EQ(t.ladder.casts, (std::vector<uint32_t>{kBar, kBar, kBar, kBar})) << "the fourth cast is attempted";
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 2})) << "the refused fourth cast leaves two armed";
    t.drain();
    t.drain({t.event(CastEvent::Kind::Start)});
    EXPECT_EQ(t.ladder.casts.size(), 4u) << "nothing more is sent without a Go";
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 2}));
    // The next Go of the recipe (reagents again) counts down and carries on.
    t.ladder.reagents_for = 100;
    t.go(1);
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 1}));
    EXPECT_EQ(t.ladder.casts.size(), 5u);
}

TEST(TradeSkillRepeat, CountsDownOnGoAndStopsOnFail) {
    DrainWorld t;
    t.eval("DoTradeSkill(find('Copper Bar'), 3)");
    t.drain();
    // All three arrive in one drain: two wrong kinds for the right spell, and the right kind for
    // the wrong spell.
    t.drain({t.event(CastEvent::Kind::Start), t.event(CastEvent::Kind::Impact), t.event(CastEvent::Kind::Go, kRing)});
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 3})) << "other kinds and other spells are ignored";
    t.go(1);
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 2}));
    // Another caster's Go does not count.
    CastEvent theirs = t.event(CastEvent::Kind::Go);
    // Only the caster differs from an event that would count, so the caster check is what is
    // tested here.
    theirs.caster = t.w.spawn();
    t.drain({theirs});
    EXPECT_EQ(t.state.remaining, 2u);
    // A Fail clears the spell as well as the count, and no further cast is tried.
    t.drain({t.event(CastEvent::Kind::Fail)});
    EXPECT_EQ(t.state, TradeSkillRepeat{});
    EXPECT_EQ(t.ladder.casts.size(), 2u);

    // A run to its end keeps the spell with nothing remaining.
    t.eval("DoTradeSkill(find('Copper Bar'), 2)");
    t.drain();
    // The first Go takes the count from 2 to 1 and sends the second bar; the second takes it to 0
    // and sends nothing. That makes four casts with the two from before. The finished state still
    // names the bar and so differs from the cleared one after a Fail.
    t.go(2);
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 0}));
    EXPECT_EQ(t.ladder.casts.size(), 4u);
}

TEST(TradeSkillRepeat, ACountOfZeroCastsOnceAndASentCastWithoutEventsStaysArmed) {
    DrainWorld t;
    // Zero is raised to one, so the count is armed exactly as for a single bar and the first Go
    // brings it to 0 without another cast.
    t.eval("DoTradeSkill(find('Copper Bar'), 0)");
    t.drain();
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 1}));
    EXPECT_EQ(t.ladder.casts.size(), 1u);
    t.go(1);
    EXPECT_EQ(t.state.remaining, 0u);
    EXPECT_EQ(t.ladder.casts.size(), 1u);

    t.eval("DoTradeSkill(find('Copper Bar'), 4)");
    t.drain();
    // A second drain with no request and no event must not send the cast again.
    t.drain();
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 4})) << "a cast that went out waits for its events";
    EXPECT_EQ(t.ladder.casts.size(), 2u);
}

TEST(TradeSkillRepeat, AFirstCastRefusedStaysArmedUntilAFailOrANewRequest) {
    DrainWorld t;
    // Even the very first cast is refused, so the armed count cannot come from a cast that went
    // out.
    t.ladder.reagents_for = 0;
    t.eval("DoTradeSkill(find('Copper Bar'), 5)");
    t.drain();
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 5}));
    EXPECT_EQ(t.ladder.casts.size(), 1u);
    t.eval("DoTradeSkill(find('Copper Bar'), 2)");
    // The new request tries a cast at once even though a repeat is armed. It is refused too, which
    // is why the ladder ends with two entries.
    t.drain();
    EXPECT_EQ(t.state, (TradeSkillRepeat{kBar, 2})) << "a new request replaces the armed count";
    t.drain({t.event(CastEvent::Kind::Fail)});
    EXPECT_EQ(t.state, TradeSkillRepeat{});
    EXPECT_EQ(t.ladder.casts.size(), 2u);
}

TEST(TradeSkillRepeat, RequestsWithoutAWindowAndTheCloses) {
    DrainWorld t;
    t.eval("DoTradeSkill(find('Copper Bar'), 2)");
    // The window closes after the script made its request but before the drain handles it.
    t.open.line.reset();
    t.drain();
    EXPECT_TRUE(t.ladder.casts.empty()) << "no open book";
    EXPECT_EQ(t.state, TradeSkillRepeat{});

    t.open.line = kSmithing;
    t.eval("DoTradeSkill(find('Copper Bar'), 2) CollapseTradeSkillSubClass(1)");
    t.drain();
    EXPECT_EQ(t.events(), (Lines{"TRADE_SKILL_UPDATE"})) << "the script changed its view";
    // Whatever the steps above queued is thrown away, so the check after the close can only find a
    // command the close itself sent.
    while (t.channel.second.try_recv()) {
    }
    t.eval("CloseTradeSkill()");
    t.drain();
    EXPECT_FALSE(t.open.line);
    EXPECT_EQ(t.state, TradeSkillRepeat{});
    EXPECT_FALSE(t.channel.second.try_recv()) << "a close sends nothing";
}

// The whole road through the cast ladder: each Go clears the cast in flight as the server's answer
// would, and each bar uses up two ore.
struct LadderRoad : TradeSkillWorld {
    static constexpr uint64_t kOreStack = 0x4000000000000001ull;
    LadderRoad() {
        // The ladder reports its refusals here, and the test reads the reason back from it.
        w.init_resource<ui_action::CastErrors>();
        carry(1, 0x4000000000000002ull, kOre, 4);
        // The bar needs the hammer as a tool; with it in the bags, the ore is the only thing left
        // to run out.
        carry(2, 0x4000000000000003ull, kHammer, 1);
        w.res_mut<items::Items>()->insert_template(kHammer, item("Blacksmith Hammer"));
        opener(kSmithOpener);
        open_skills();
        feed();
        (void)events();
    }
    void ore(uint64_t stack, uint32_t count) {
        // Field 14 is the stack count. It is changed in place, so the stack stays in its slot and
        // keeps its guid even at 0.
        w.get_mut<qnet::ObjectStore>(w.res<qnet::GuidIndex>()->map.at(stack))->fields.insert(14, count);
    }
    void drain() { systems.run<&drain_trade_skill>("drain_trade_skill"); }
    void go() {
        w.init_resource<spell::inflight::PendingCast>();
        // The clear must come before the drain, because the drain is what sends the next bar and a
        // cast still in flight would stand in its way.
        w.res_mut<spell::inflight::PendingCast>()->clear();
        w.write(CastEvent{CastEvent::Kind::Go, std::nullopt, {}, me, 1, kBar});
        drain();
    }
    size_t casts() {
        size_t n = 0;
        // Taking the commands empties the channel, so each call counts the casts since the last
        // one. Other commands are taken along and not counted.
        for (const auto kind : app_test::take_sent_kinds(channel.second)) n += kind == qnet::ClientCommandKind::CastSpell;
        return n;
    }
};

TEST(TradeSkillRoad, TheLadderRefusingTheFourthCastLeavesTheRepeatArmed) {
    LadderRoad t;
    t.eval("DoTradeSkill(find('Copper Bar'), 5)");
    t.drain();
    EXPECT_EQ(t.casts(), 1u);
    EXPECT_EQ(*t.w.res<TradeSkillRepeat>(), (TradeSkillRepeat{kBar, 5}));
    // Four ore leave the bags: what is left makes three bars.
    t.ore(0x4000000000000002ull, 0);
    // Ten ore minus the four taken away leave six. Each pass uses up two and then reports the Go:
    // with 4 left the count drops to 4 and bar two goes out, with 2 left it drops to 3 and bar
    // three goes out, with 0 left it drops to 2 and the fourth is refused.
    for (const uint32_t left : {4u, 2u, 0u}) {
        t.ore(LadderRoad::kOreStack, left);
        t.go();
    }
    EXPECT_EQ(t.casts(), 2u) << "the second and third bars; the fourth is refused for its reagents";
    EXPECT_EQ(*t.w.res<TradeSkillRepeat>(), (TradeSkillRepeat{kBar, 2})) << "the refusal leaves two armed";
    // An assertion that ends the test, since back() on an empty list is undefined.
    ASSERT_FALSE(t.w.res<ui_action::CastErrors>()->failures.empty());
    EXPECT_EQ(t.w.res<ui_action::CastErrors>()->failures.back().reason, 0x5c);
    t.drain();
    EXPECT_EQ(t.casts(), 0u) << "no event, no cast";

    // Ore again, and a bar cast from the action bar goes off: the armed repeat carries on.
    t.ore(LadderRoad::kOreStack, 10);
    // The drain matches a Go by spell and caster, not by who asked for the cast, so this one
    // lowers the count to 1 and sends the next bar.
    t.go();
    EXPECT_EQ(t.casts(), 1u);
    EXPECT_EQ(*t.w.res<TradeSkillRepeat>(), (TradeSkillRepeat{kBar, 1}));
}

TEST(TradeSkillSession, TheEndOfTheSessionClosesAndForgets) {
    TradeSkillWorld t;
    t.opener(kSmithOpener);
    t.open_skills();
    // A second opener is left waiting on purpose, so that the end of the session has a queue to
    // empty as well as a line and a repeat to reset.
    t.opener(kSmithOpener);
    t.repeat() = {kBar, 2};
    std::vector<quarnel_protocol::events::SessionEvent> v;
    v.emplace_back(quarnel_protocol::events::SessionEventKind::Disconnected, quarnel_protocol::events::Disconnected{"gone"});
    ::quarnel_app::net::handlers::dispatch(t.w, std::move(v));
    EXPECT_FALSE(t.line());
    EXPECT_EQ(t.repeat(), TradeSkillRepeat{});
    EXPECT_TRUE(t.w.res<TradeSkillOpens>()->spells.empty());
}

TEST(TradeSkillPlugin, RegistersItsHandlerAndOpensBeforeTheFeed) {
    engine::App app;
    app.add_plugin(UiTradeSkillPlugin{});
    testing::expect_table_handlers(app.world(), {quarnel_protocol::events::SessionEventKind::Disconnected},
                                   "UiTradeSkillPlugin");
    // The systems are named by their full paths as text, so renaming or moving one of them means
    // changing these strings too.
    testing::expect_walk_away_before_feed(app.world(), "quarnel_app::ui_tradeskill::open_trade_skill",
                                          "quarnel_app::ui_tradeskill::feed_trade_skill",
                                          "quarnel_app::ui_tradeskill::drain_trade_skill");
}

}  // namespace
}  // namespace quarnel_app::ui_tradeskill
