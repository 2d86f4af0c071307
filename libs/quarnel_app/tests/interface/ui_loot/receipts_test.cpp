// The receipt lines of pushed items: the event and the chat line once the template is known, the
// prefixes and count suffix, and the entries that wait for a template or run out of passes.
#include "quarnel_app/interface/ui_loot/receipts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_loot {
namespace receipts_test {
namespace {

// The fixture below starts with templates for kLinen and kSword only; kRing and kUnknown have to
// wait until a test supplies one.
constexpr uint32_t kLinen = 2589, kSword = 2488, kRing = 9999, kUnknown = 7777;
constexpr uint32_t kLinenDisplay = 7341, kSwordDisplay = 8500;

// The display table is built in memory with 23 columns. Column 0 holds the id and column 5 the
// icon name, which the sword's row leaves out, so the sword has a display record but no icon to
// push.
quarnel_formats::items::ItemDisplayCatalog displays() {
    quarnel_fixtures::DbcWriter t(23);
    t.row(quarnel_fixtures::sparse_row(23, {{0, kLinenDisplay}, {5, "INV_Fabric_Linen_01"}}));
    t.row(quarnel_fixtures::sparse_row(23, {{0, kSwordDisplay}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemDisplayInfo.dbc"), t.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

items::ItemInfo info(std::string name, uint32_t quality, uint32_t display) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    i.display_info_id = display;
    return i;
}

// With its defaults this is a plainly looted item that wants a chat line. Container 2 is the
// number that comes back as the first argument of ITEM_PUSH.
PendingReceive receipt(uint32_t item, uint32_t count, bool created = false, bool from_npc = false, bool chat = true) {
    return PendingReceive{.container = 2, .item_id = item, .count = count, .random_property_id = 0,
                          .suffix_factor = 0, .waited = 0, .created = created, .from_npc = from_npc,
                          .show_in_chat = chat};
}

// Members are initialised in the order they are declared, and the command writer takes the
// channel's sender, so `channel` has to stay above `commands`. The receiving end remains in the
// fixture for tests that count the queries sent.
struct Receipts {
    items::Items items;
    entities::ItemDisplays shown{displays(), {}};
    ui_chat::feed::ChatLog chat;
    LootState state;
    std::pair<engine::Sender<::quarnel_app::net::ClientCommand>, engine::Receiver<::quarnel_app::net::ClientCommand>>
        channel = engine::unbounded<::quarnel_app::net::ClientCommand>();
    ::quarnel_app::net::NetCommands commands{channel.first};
    quarnel_ui::script::UiScript vm = std::move(*quarnel_ui::script::UiScript::create());

    Receipts() {
        items.insert_template(kLinen, info("Linen Cloth", 1, kLinenDisplay));
        items.insert_template(kSword, info("Worn Sword", 2, kSwordDisplay));
        // Events are read back through the tap, so it has to be on before the first pass.
        vm.set_event_tap(true);
    }
    // One call stands for one frame: it works through the queued receipts once and leaves in the
    // state those that still wait.
    void pass() { drain_receives(state, ReceiptSources{items, &commands, &shown, {}}, chat, vm); }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        // The exchange leaves the chat's queue empty, so a second call returns just the lines
        // written since the first. Pending entries that are no chat events are passed over.
        for (auto& p : std::exchange(chat.pending, {}))
            if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&p)) {
                EXPECT_EQ(e->event.kind, ui_chat::event::ChatEventKind::Loot);
                out.push_back(e->event.text);
            }
        return out;
    }
    // Each event becomes one string, its name followed by its integer and string arguments with
    // spaces between, as in "ITEM_PUSH 2 Interface\Icons\INV_Fabric_Linen_01". Arguments of other
    // types leave no trace in it.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (auto& [name, args] : vm.take_tapped_events()) {
            std::string line = name;
            for (const auto& a : args) {
                if (const auto* n = std::get_if<int64_t>(&a.value)) line += " " + std::to_string(*n);
                if (const auto* s = std::get_if<std::string>(&a.value)) line += " " + *s;
            }
            out.push_back(std::move(line));
        }
        return out;
    }
};

TEST(LootReceipts, KnownItemsFireTheirEventThenTheirLine) {
    struct Case {
        const char* what;
        PendingReceive r;
        std::vector<std::string> events, lines;
    };
    const std::string linen = "|cffffffff|Hitem:2589:0:0:0|h[Linen Cloth]|h|r";
    const std::string sword = "|cff1eff00|Hitem:2488:0:0:0|h[Worn Sword]|h|r";
    // The flags pick the prefix: `created` gives "You create", otherwise `from_npc` gives "You
    // receive item", and neither gives "You receive loot". A count of 1 has no suffix, while 5
    // adds "x5" between the link and the full stop. The event and the line are independent of each
    // other: without show_in_chat the event still fires, and without an icon the line is still
    // written.
    const std::vector<Case> cases = {
        {"looted stack", receipt(kLinen, 5), {"ITEM_PUSH 2 Interface\\Icons\\INV_Fabric_Linen_01"},
         {"You receive loot: " + linen + "x5."}},
        {"crafted beats received", receipt(kLinen, 1, true, true), {"ITEM_PUSH 2 Interface\\Icons\\INV_Fabric_Linen_01"},
         {"You create: " + linen + "."}},
        {"from an NPC", receipt(kLinen, 2, false, true), {"ITEM_PUSH 2 Interface\\Icons\\INV_Fabric_Linen_01"},
         {"You receive item: " + linen + "x2."}},
        {"no chat line asked for", receipt(kLinen, 5, false, false, false),
         {"ITEM_PUSH 2 Interface\\Icons\\INV_Fabric_Linen_01"}, {}},
        {"no icon, no event", receipt(kSword, 1), {}, {"You receive loot: " + sword + "."}},
    };
    for (const auto& c : cases) {
        Receipts t;
        t.state.receives = {c.r};
        t.pass();
        EXPECT_EQ(t.events(), c.events) << c.what;
        EXPECT_EQ(t.lines(), c.lines) << c.what;
        // A receipt is finished after its pass even if it gave no line or no event; left in the
        // queue, it would be announced again in the next frame.
        EXPECT_TRUE(t.state.receives.empty()) << c.what;
    }
}

TEST(LootReceipts, TheLinkCarriesTheRandomPropertyAndSuffixFactor) {
    Receipts t;
    PendingReceive r = receipt(kSword, 1);
    // The two values differ so that a swap would show: the property 77 is the third number of the
    // link and the factor 12 the fourth.
    r.random_property_id = 77;
    r.suffix_factor = 12;
    t.state.receives = {r};
    t.pass();
    EXPECT_EQ(t.lines(), std::vector<std::string>{"You receive loot: |cff1eff00|Hitem:2488:0:77:12|h[Worn Sword]|h|r."});
}

TEST(LootReceipts, AMissingTemplateIsAskedOnceAndWaitsWithoutHoldingOthersBack) {
    Receipts t;
    // The known linen stands between two items without a template, so a pass that stopped at the
    // first waiting entry, or reordered the rest while removing the linen, would be noticed.
    t.state.receives = {receipt(kUnknown, 1), receipt(kLinen, 1), receipt(kRing, 1)};
    t.pass();
    EXPECT_EQ(t.lines().size(), 1u) << "the linen behind the unknown item is not held back";
    EXPECT_EQ(t.events().size(), 1u);
    ASSERT_EQ(t.state.receives.size(), 2u);
    EXPECT_EQ(t.state.receives[0].item_id, kUnknown) << "the waiting keep their order";
    EXPECT_EQ(t.state.receives[1].item_id, kRing);
    // Reading the sent commands also takes them off the channel, so the later check sees only what
    // the following passes send.
    EXPECT_EQ(app_test::take_sent(t.channel.second).size(), 2u) << "one item query per missing template";

    // Display 0 has no row in the fixture's table, so the ring gets its chat line but no
    // ITEM_PUSH; the check for no events at the end of the test covers this as well.
    t.items.insert_template(kRing, info("Ring", 3, 0));
    // One pass has run already and these are 118 more. The ring is written in the first of them,
    // while the unknown item's `waited` goes up by one each time and reaches 119.
    for (int pass = 2; pass <= 119; ++pass) t.pass();
    EXPECT_EQ(t.lines().size(), 1u) << "the ring's line once its template came";
    ASSERT_EQ(t.state.receives.size(), 1u) << "119 passes: the unknown item still waits";
    EXPECT_EQ(t.state.receives[0].waited, 119u);
    EXPECT_TRUE(app_test::take_sent(t.channel.second).empty()) << "asked once";
    t.pass();
    EXPECT_TRUE(t.state.receives.empty()) << "dropped after its 120th pass";
    EXPECT_TRUE(t.lines().empty());
    EXPECT_TRUE(t.events().empty());
}

}  // namespace
}  // namespace receipts_test
}  // namespace quarnel_app::ui_loot
