// The craft window: what a craft links to, the effective skill its difficulty reads, the craft list
// of the open craft type with its events, DoCraft's casts on a recording ladder and the closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/interface/ui_tradeskill/profession_tables.hpp"
#include "quarnel_app/interface/ui_craft/craft.hpp"
#include "quarnel_app/interface/ui_craft/feed.hpp"
#include "quarnel_app/interface/ui_tradeskill/feed.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::ui_craft {
namespace {

using namespace profession_tables;
using spell::cast_send::CastSend;
using Lines = std::vector<std::string>;

// All three effect slots carry different ids (1000, 2000, 3000), so the number in the returned
// pair shows which slot decided the link. The pair's flag is true for a spell id and false for an
// item id. In the row {6, 36, 24} the made item in slot three wins over the taught spell in slot
// two, giving {false, 3000}; without the 24 the same row links to the taught spell 2000.
TEST(CraftRules, TheLinkAndTheEnchantmentMark) {
    struct Case {
        const char* name;
        std::array<uint32_t, 3> kinds;
        std::pair<bool, uint32_t> link;
        bool enchant;
    };
    const Case cases[] = {
        {"an enchantment links to itself", {53, 0, 0}, {true, 77}, true},
        {"a temporary enchantment", {54, 0, 0}, {true, 77}, true},
        {"a made item in any effect", {6, 36, 24}, {false, 3000}, false},
        {"a taught spell", {6, 36, 0}, {true, 2000}, false},
        {"a taught pet spell is no link", {57, 0, 0}, {true, 77}, false},
    };
    for (const Case& c : cases) {
        SpellDisplay s;
        s.id = 77;
        s.effect_kinds = c.kinds;
        // Items and triggers hold the same numbers on purpose: only the flag in the result can
        // then tell an item link from a spell link.
        s.effect_item_types = {1000, 2000, 3000};
        s.effect_trigger_spells = {1000, 2000, 3000};
        EXPECT_EQ(craft_link(s), c.link) << c.name;
        EXPECT_EQ(is_enchantment(s), c.enchant) << c.name;
    }
}

// The slot stores its bonuses as uint16_t, but they count as signed: uint16_t(-30) is 65506, and
// the result must come from 10 - 30 = -20, held at 0. The base value stays unsigned, so the last
// row gives 65535 + 65534 = 131069, which needs more than 16 bits.
TEST(CraftRules, TheEffectiveSkillCountsBothSignedBonuses) {
    struct Case {
        uint16_t value, temp, perm;
        uint32_t effective;
    };
    const Case cases[] = {
        {10, 5, 0, 15},
        {10, 0, 3, 13},
        {10, uint16_t(-30), 0, 0},
        {0, 0, 7, 7},
        {65535, 32767, 32767, 65535u + 2 * 32767u},
    };
    for (const Case& c : cases) {
        ui_tradeskill::PlayerSkillSlot slot;
        slot.value = c.value;
        slot.temp_bonus = c.temp;
        slot.perm_bonus = c.perm;
        EXPECT_EQ(craft_skill_value(slot), c.effective) << c.value << " " << c.temp << " " << c.perm;
    }
}

// Every craft the window lists as "name rank difficulty available".
constexpr const char* kViews =
    "function crafts() local out = {} for i = 1, GetNumCrafts() do local n, r, d, a = GetCraftInfo(i) "
    "out[#out + 1] = n .. ' ' .. r .. ' ' .. d .. ' ' .. a end return table.concat(out, ', ') end "
    "function find(w) for i = 1, GetNumCrafts() do if GetCraftInfo(i) == w then return i end end end";

// Stands in for the real cast path. It reports each cast as sent, so the drain sees success while
// the test reads which spells were asked for, and in which order.
struct RecordingLadder {
    std::vector<uint32_t> casts;
    CastSend operator()(uint32_t spell) {
        casts.push_back(spell);
        return CastSend::Sent;
    }
};

// The Lua helpers are evaluated once in the constructor and stay in the interpreter, so later
// scripts can call crafts() and find(). For a name that is not listed, find() returns nil.
struct CraftWorld : ProfessionWorld {
    RecordingLadder ladder;
    CraftWorld() { eval(kViews); }
    // Queues the opener and runs only the opening system, so a test can look at the open state
    // before feed() raises any event.
    void open(uint32_t opener) {
        w.res_mut<ui_tradeskill::TradeSkillOpens>()->spells.push_back(opener);
        systems.run<&ui_tradeskill::open_trade_skill>("open_trade_skill");
    }
    void feed() { systems.run<&feed_craft>("feed_craft"); }
    void drain() {
        // The drain works on a copy that is written back afterwards; this is how a CloseCraft call
        // reaches the world's CraftOpen. The lambda calls the fixture's own ladder, so the casts
        // stay readable after the drain.
        CraftOpen now = *w.res<CraftOpen>();
        drain_craft_requests(ui(), now, [this](uint32_t spell) { return ladder(spell); });
        *w.res_mut<CraftOpen>() = now;
    }
};

TEST(CraftWindow, TheOpenerShowsTheCraftsOfItsTypeThenUpdatesAndCloses) {
    CraftWorld t;
    t.open(kEnchantOpener);
    EXPECT_FALSE(t.w.res<ui_tradeskill::TradeSkillOpen>()->line) << "the trade-skill window stays closed";
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CRAFT_SHOW"}));
    EXPECT_EQ(t.text("return GetCraftName()"), "Enchanting");
    // Enchanting at 10 with a temporary 5: the bracer (low 5, high 40: easy from 22) reads 15.
    // No dust carried: the bracer makes none; crafts without reagents show 0.
    const std::string listed = t.text("return crafts()");
    EXPECT_NE(listed.find("Enchant Bracer Minor medium 0"), std::string::npos) << listed;
    // The two spaces are wanted: the rank is empty, and the view still puts a space on both sides
    // of it.
    EXPECT_NE(listed.find("Runed Rod  optimal 0"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Pet Lesson  medium 0"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Trade Of Type"), std::string::npos) << "a trade spell of the type is not a craft";
    EXPECT_EQ(t.text("return GetCraftDescription(find('Enchant Bracer'))"), "Makes a bracer shine.");

    // With nothing changed in between, a second feed must stay silent, since events mark changes
    // and not frames.
    t.feed();
    EXPECT_TRUE(t.events().empty());

    // Three dust raise the count from 0 to 3, one dust for each craft, and the difficulty word
    // stays as it was.
    t.carry(1, 0x4000000000000002ull, kDust, 3);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CRAFT_UPDATE"}));
    EXPECT_NE(t.text("return crafts()").find("Enchant Bracer Minor medium 3"), std::string::npos);

    // Another opener of another type while open replaces line and type: an update, not a show.
    t.w.res_mut<CraftOpen>()->craft_type = 2;
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CRAFT_UPDATE"}));
    EXPECT_EQ(t.text("return GetNumCrafts()"), "0");

    // No close was requested here; taking the spell table away is enough for the feed to report
    // the window as closed.
    t.w.remove_resource<ui_action::Spells>();
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CRAFT_CLOSE"})) << "without the spell table the window shows as closed";
}

TEST(CraftWindow, DoCraftCastsWhileOpenAndTheClosesSendNothing) {
    CraftWorld t;
    // A call made while the window is closed must also not wait for a later one: the check after
    // opening expects exactly two casts.
    t.eval("DoCraft(1)");
    t.drain();
    EXPECT_TRUE(t.ladder.casts.empty()) << "no open window";

    t.open(kEnchantOpener);
    t.feed();
    t.eval("DoCraft(find('Enchant Bracer')) DoCraft(find('Pet Lesson'))");
    t.drain();
    EXPECT_EQ(t.ladder.casts, (std::vector<uint32_t>{kEnchantBracer, kPetLesson}));

    t.eval("CloseCraft()");
    t.drain();
    EXPECT_EQ(*t.w.res<CraftOpen>(), (CraftOpen{std::nullopt, 1})) << "the craft type stays";
    (void)t.events();
    // The close event comes from the feed. Events gathered up to here are thrown away first, so
    // the list below holds this feed's events alone.
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CRAFT_CLOSE"}));
    // Closing is local to the interface: no client command may be waiting in the channel.
    EXPECT_FALSE(t.channel.second.try_recv());

    // Opened again so that the disconnect has a line to clear. Unlike CloseCraft, which keeps the
    // craft type, the disconnect must bring CraftOpen back to its default.
    t.open(kEnchantOpener);
    std::vector<quarnel_protocol::events::SessionEvent> v;
    v.emplace_back(quarnel_protocol::events::SessionEventKind::Disconnected, quarnel_protocol::events::Disconnected{"gone"});
    ::quarnel_app::net::handlers::dispatch(t.w, std::move(v));
    EXPECT_EQ(*t.w.res<CraftOpen>(), CraftOpen{});
}

TEST(CraftPlugin, RegistersItsHandlerAndSchedulesFeedAndDrain) {
    engine::App app;
    app.add_plugin(UiCraftPlugin{});
    testing::expect_table_handlers(app.world(), {quarnel_protocol::events::SessionEventKind::Disconnected},
                                   "UiCraftPlugin");
    // Only the presence of both systems is checked, by name; their order relative to each other is
    // not.
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    for (const char* name : {"quarnel_app::ui_craft::feed_craft", "quarnel_app::ui_craft::drain_craft"})
        EXPECT_NE(std::find(order.begin(), order.end(), name), order.end()) << name;
}

}  // namespace
}  // namespace quarnel_app::ui_craft
