// The inspect feed over a real script host: requests that resolve go to the server and name the
// target, the inspected player's visible equipment and level follow him frame by frame, and the
// window empties when the token stops naming a player in sight or the interface ends it.
#include "quarnel_app/interface/ui_inspect/feed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_inspect {
namespace {

namespace qnet = ::quarnel_app::net;
using Strings = std::vector<std::string>;
using ::quarnel_app::ui_pet::testing::Registered;

// The two player guids are small numbers, while kCreature has its high bits set, and that
// difference decides what the feed accepts: a request that resolves to kCreature is refused.
constexpr uint64_t kPaladin = 0x42, kMate = 0x43, kCreature = 0xF130000000000077ull;
constexpr uint32_t kSword = 2000, kTabard = 5976;
constexpr uint16_t kLevelField = 34;
// Each visible slot spans 12 fields, the item's entry first and its property 8 fields later. Slot
// 15 has its entry at 260 + 180 = 440 and its property at 448.
constexpr uint16_t entry_field(uint16_t s) { return uint16_t(260 + 12 * s); }
constexpr uint16_t property_field(uint16_t s) { return uint16_t(268 + 12 * s); }

// Holds one script host, one inspectable player and both ends of the command channel. A test
// changes the world or calls Lua, runs frame(), then reads sent(), token(), view() and booth().
// The member order matters, because feed is built from w.
struct InspectWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity paladin;
    Registered feed{w, &feed_inspect};

    InspectWorld() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The tap has to be on before the host moves into the world, since frame() learns which
        // events fired only from the tapped ones.
        vm->set_event_tap(true);
        w.insert_non_send_resource(std::move(*vm));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(target::Selection{});
        w.insert_resource(ui_party::GroupState{});
        w.insert_resource(items::Items{});
        w.init_resource<InspectTarget>();
        w.init_resource<InspectFeedState>();
        w.init_resource<portrait::InspectBooth>();
        items::ItemInfo sword;
        sword.name = "Blade";
        sword.quality = 3;
        // With the sword's template cached beforehand, a first view has its name and quality at
        // once and no item query mixes with the expected commands.
        w.res_mut<items::Items>()->cache.insert(kSword, sword);
        // Slot 18 gets a property but no entry, so it counts as empty until a test writes
        // entry_field(18).
        paladin = w.spawn(qnet::Guid{kPaladin},
                          qnet::ObjectStore{qnet::ObjectFields::from_pairs(
                              {{2, 0x19}, {kLevelField, 40}, {entry_field(15), kSword}, {property_field(18), 0}})});
        // The token 'target' is followed from the Selection to a guid, then through this index to
        // the entity whose fields fill the view. Both links are set by hand here.
        w.res_mut<qnet::GuidIndex>()->map[kPaladin] = paladin;
        w.res_mut<target::Selection>()->target = kPaladin;
    }
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    // ASSERT_TRUE leaves only this helper when the Lua code fails; the calling test carries on.
    void lua(const std::string& code) { ASSERT_TRUE(host().eval(code).has_value()) << code; }
    qnet::ObjectFields& fields() { return w.get_mut<qnet::ObjectStore>(paladin)->fields; }
    // One run of the feed; the events it fired with their unit.
    Strings frame() {
        // The feed runs first, so the events taken below belong to this run. Only string arguments
        // join the line, which gives texts such as "UNIT_LEVEL target".
        feed.run();
        Strings out;
        for (auto& [name, args] : host().take_tapped_events()) {
            std::string line = name;
            for (const auto& arg : args)
                if (const auto* text = std::get_if<std::string>(&arg.value)) line += " " + *text;
            out.push_back(std::move(line));
        }
        return out;
    }
    Strings sent() {
        // Reading empties the channel, so each call returns just the commands sent since the
        // previous one.
        Strings out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    const std::optional<std::string>& token() { return w.res<InspectTarget>()->token; }
    const std::optional<quarnel_ui::script::char_stats::InspectView>& view() {
        return w.res<InspectFeedState>()->last_view;
    }
    const portrait::InspectBooth& booth() { return *w.res<portrait::InspectBooth>(); }
};

// The command prints the guid in decimal, so kPaladin gives "Inspect { target: 66 }", whereas the
// feed's log line shows the same guid as 0x42.
std::string inspect_of(uint64_t guid) { return "Inspect { target: " + std::to_string(guid) + " }"; }

TEST(InspectFeed, RequestsThatNameAPlayerAreSentAndTheLastBecomesTheTarget) {
    struct Case {
        const char* what;
        const char* calls;
        Strings sent;
        // The token expected after the frame. It is empty when no request was accepted, and also
        // when ClearInspectPlayer came last, even though that request was still sent.
        std::optional<std::string> target;
        const char* log;
    };
    // In the last case Lua reads 'a\"b' as the three characters a"b, and the log line quotes them
    // with the backslash put back.
    const Case cases[] = {
        {"the player himself", "NotifyInspect('player')", {}, std::nullopt,
         "inspect: \"player\" did not resolve to a player guid — nothing sent"},
        {"a party member, then the target", "NotifyInspect('party1') NotifyInspect('target')",
         {inspect_of(kMate), inspect_of(kPaladin)}, "target", "inspect: \"target\" -> 0x42; sending CMSG_INSPECT"},
        {"a request and the end in one frame", "NotifyInspect('target') ClearInspectPlayer()", {inspect_of(kPaladin)},
         std::nullopt, "inspect: \"target\" -> 0x42; sending CMSG_INSPECT"},
        {"a token in its debug form", "NotifyInspect('a\\\"b')", {}, std::nullopt,
         "inspect: \"a\\\"b\" did not resolve to a player guid — nothing sent"},
    };
    for (const Case& c : cases) {
        InspectWorld t;
        // The roster is all that ties 'party1' to kMate. No entity is spawned for him, so sending
        // a request needs a guid but no object in the world.
        t.w.res_mut<ui_party::GroupState>()->roster = {{"Mate", kMate, 1, 0}};
        // Two cases expect the same log line exactly once, so the capture has to start afresh for
        // each case and be open before the frame runs.
        quarnel_fixtures::DebugLines lines;
        t.lua(c.calls);
        (void)t.frame();
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        EXPECT_EQ(t.token(), c.target) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.log), 1u) << c.what;
        // A view exists exactly when a target is left, since here each accepted target is the
        // paladin, who has fields.
        EXPECT_EQ(t.view().has_value(), c.target.has_value()) << c.what;
    }

    // The selection does resolve to a guid here, but not to a player's, so there is no event, no
    // command and no token.
    InspectWorld creature;
    creature.w.res_mut<target::Selection>()->target = kCreature;
    creature.lua("NotifyInspect('target')");
    EXPECT_EQ(creature.frame(), Strings{});
    EXPECT_EQ(creature.sent(), Strings{}) << "a creature target is not inspected";
    EXPECT_EQ(creature.token(), std::nullopt);
}

// One world runs through the whole test, and each frame is compared with the view left by the one
// before, so the steps depend on their order.
TEST(InspectFeed, TheWindowFollowsTheInspectedPlayersEquipmentAndLevel) {
    InspectWorld t;
    t.lua("NotifyInspect('target')");
    // There is no earlier view to compare with, so equipment and level both count as changed.
    EXPECT_EQ(t.frame(), (Strings{"UNIT_INVENTORY_CHANGED target", "UNIT_LEVEL target"}));
    ASSERT_TRUE(t.view());
    EXPECT_EQ(t.view()->guid, kPaladin);
    EXPECT_EQ(t.view()->unit, "target");
    ASSERT_TRUE(t.view()->slots[16]) << "visible slot 15 is the main hand, view 16";
    EXPECT_EQ(t.view()->slots[16]->link, "|cff0070dd|Hitem:2000:0:0:0|h[Blade]|h|r");
    // View numbers are the visible slot plus one. Nothing maps to view 0, view 19 belongs to the
    // still empty slot 18, and views 20 and 23 lie beyond it.
    for (size_t v : {0u, 19u, 20u, 23u}) EXPECT_FALSE(t.view()->slots[v]) << v;
    EXPECT_EQ(t.booth().unit, std::optional<engine::Entity>(t.paladin));
    EXPECT_EQ(t.frame(), Strings{}) << "nothing changed, nothing pushed";

    // This entry has no cached template: the slot is shown with its id alone, and the level event
    // stays away because only equipment changed.
    t.fields().insert(entry_field(18), kTabard);
    EXPECT_EQ(t.frame(), Strings{"UNIT_INVENTORY_CHANGED target"});
    ASSERT_TRUE(t.view()->slots[19]) << "the tabard fills view 19";
    EXPECT_EQ(t.view()->slots[19]->item_id, kTabard);
    EXPECT_EQ(t.view()->slots[19]->quality, 0u) << "template not cached yet";
    EXPECT_EQ(t.view()->slots[19]->link, std::nullopt);
    // The channel has not been read before in this test, so the inspect request of the first frame
    // is still in front of the query.
    EXPECT_EQ(t.sent(), (Strings{inspect_of(kPaladin), "ItemQuery { entry: 5976, guid: 0 }"}))
        << "the missing template is asked for once";
    // The template is still missing in this frame, which is what shows that the query is not
    // repeated.
    EXPECT_EQ(t.frame(), Strings{});
    EXPECT_EQ(t.sent(), Strings{}) << "and only once";

    items::ItemInfo tabard;
    tabard.name = "Tabard";
    tabard.quality = 1;
    // No object field changes here. The event comes because the slot built from the template
    // differs from the last view.
    t.w.res_mut<items::Items>()->cache.insert(kTabard, tabard);
    EXPECT_EQ(t.frame(), Strings{"UNIT_INVENTORY_CHANGED target"}) << "the answer changes the view";
    EXPECT_EQ(t.view()->slots[19]->name, "Tabard");

    t.fields().insert(kLevelField, 41);
    EXPECT_EQ(t.frame(), Strings{"UNIT_LEVEL target"});
}

TEST(InspectFeed, ATokenThatStopsNamingAPlayerEmptiesTheWindowButKeepsTheTarget) {
    InspectWorld t;
    t.lua("NotifyInspect('target')");
    (void)t.frame();
    // The token is resolved anew in each frame, so changing the selection is enough, without
    // another NotifyInspect.
    t.w.res_mut<target::Selection>()->target = kCreature;
    EXPECT_EQ(t.frame(), Strings{});
    EXPECT_FALSE(t.view());
    EXPECT_EQ(t.booth().unit, std::nullopt);
    EXPECT_EQ(t.token(), "target");

    // Because the token was kept, the window refills without a new request, and an emptied view
    // counts as a first one, so both events fire.
    t.w.res_mut<target::Selection>()->target = kPaladin;
    EXPECT_EQ(t.frame(), (Strings{"UNIT_INVENTORY_CHANGED target", "UNIT_LEVEL target"})) << "fills again";

    // A player in the index whose object has no fields yet: the booth shows him, the view stays.
    const engine::Entity bare = t.w.spawn(qnet::Guid{kMate});
    t.w.res_mut<qnet::GuidIndex>()->map[kMate] = bare;
    t.w.res_mut<target::Selection>()->target = kMate;
    EXPECT_EQ(t.frame(), Strings{});
    // Booth and view can name different players for a while: the booth needs only the entity, the
    // view needs its fields.
    EXPECT_EQ(t.booth().unit, std::optional<engine::Entity>(bare));
    ASSERT_TRUE(t.view());
    EXPECT_EQ(t.view()->guid, kPaladin);
}

TEST(InspectSlotView, EnchantmentLinesComeFromTheVisibleFieldsInSlotOrder) {
    using quarnel_fixtures::sparse_row;
    // Of the 24 columns, 0 is the id, 13 the name and 23 the flags. Flag 0x2 on row 911 keeps that
    // enchantment out of the view.
    quarnel_fixtures::DbcWriter rows(24);
    rows.row(sparse_row(24, {{0, 910u}, {13, "Crusader"}, {23, 0u}}));
    rows.row(sparse_row(24, {{0, 911u}, {13, "Secret"}, {23, 0x2u}}));
    rows.row(sparse_row(24, {{0, 912u}, {13, "Frost Oil"}, {23, 0u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellItemEnchantment.dbc"), rows.bytes()}});
    const auto enchants = quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
    ASSERT_TRUE(enchants);

    // Enchantment slot n lies at base + n. For slot 15 the base is 441, right after the entry at
    // 440, so slots 1, 3 and 5 are fields 442, 444 and 446.
    const uint16_t s = 15, base = uint16_t(261 + 12 * s);
    // Slot 0 Crusader, slot 1 hidden, slot 3 stored negative, slot 5 an unknown id.
    const auto fields = qnet::ObjectFields::from_pairs({{2, 0x19},
                                                        {entry_field(s), kSword},
                                                        {base, 910},
                                                        {uint16_t(base + 1), 911},
                                                        {uint16_t(base + 3), uint32_t(-912)},
                                                        {uint16_t(base + 5), 4444},
                                                        {property_field(s), 0x70000}});
    items::Items templates;
    // The sources are held as pointers, so templates and enchants must outlive the calls below.
    // The empty templates show that enchantment lines do not depend on the item's template.
    ui_char::SlotViewSources from;
    from.templates = &templates;
    from.enchants = &*enchants;
    // The log line is written once until the latch is reset, so an earlier test could have used it
    // up. The count taken next allows for lines already logged.
    quarnel_app::items::reset_enchant_log_latch();
    const size_t logged = quarnel_fixtures::log_lines_with("item enchant: ");
    const auto view = inspect_slot_view(fields, uint8_t(s), from);
    ASSERT_TRUE(view);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), logged + 1) << "the run's first enchanted view";
    using quarnel_ui::script::container::EnchantView;
    // Lines keep their own slot numbers, 0 and 3, and are not renumbered over the gaps. The id
    // stored as -912 is looked up as 912 and marked by the true flag; 4444 is not in the catalogue
    // and makes no line.
    EXPECT_EQ(view->enchants, (std::vector<EnchantView>{{0, false, "Crusader", 0, std::nullopt},
                                                        {3, true, "Frost Oil", 0, std::nullopt}}));
    EXPECT_EQ(view->count, 1u);
    EXPECT_FALSE(view->usable || view->soulbound || view->locked);

    from.enchants = nullptr;
    EXPECT_TRUE(inspect_slot_view(fields, uint8_t(s), from)->enchants.empty()) << "no catalog, no lines";
    // Slot 3 would have its entry at field 296, which was never set.
    EXPECT_FALSE(inspect_slot_view(fields, 3, from)) << "an empty slot has no view";
}

}  // namespace
}  // namespace quarnel_app::ui_inspect
