// The dressing room: which worn and tried-on items the model shows (weapons that fit together, the
// ranged slot, hidden helm and cloak, undressing), try-ons that wait for their template, and the
// model's verbs, frames and facing from a real interface.
#include "quarnel_app/interface/ui_dressup/feed.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_app/interface/ui_dressup/scene.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_dressup {
namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::dressup::DressupIntent;
using quarnel_ui::script::dressup::DressupKind;
using ::quarnel_app::ui_pet::testing::Registered;

// The equipment fields start at 260 and lie 12 apart, so slot 0 is field 260 and slot 15 is 260 +
// 180 = 440. The arithmetic is done in int, hence the cast back to uint16_t.
constexpr uint16_t entry_field(uint16_t s) { return uint16_t(260 + 12 * s); }
constexpr uint16_t kBytes0 = 36, kPlayerBytes2 = 190;
// Separate bits of the kPlayerBytes2 field, so a case can set both with |.
constexpr uint32_t kHidesHelm = 0x400, kHidesCloak = 0x800;

// Item entries with their inventory type; each template's display id is the entry plus 10000.
enum Entry : uint32_t {
    // The last two digits of an entry are its inventory type, and type_of relies on it. A new
    // entry has to follow the rule and also be added to catalog(), or its try-on would find no
    // template.
    kHelm = 101,      // 1
    kNecklace = 102,  // 2
    kChest = 105,     // 5
    kRobe = 120,      // 20
    kCloak = 116,     // 16
    kRing = 111,      // 11
    kDagger = 213,    // 13
    kShield = 214,    // 14
    kBow = 215,       // 15
    kGreatsword = 217,  // 17
    kMace = 221,      // 21
    kOffhand = 222,   // 22
    kOrb = 223,       // 23
    kThrown = 225,    // 25
    kGun = 226,       // 26
};
// For example 217 gives 17 and 120 gives 20. This works only while inventory types stay below 100.
constexpr uint32_t type_of(uint32_t entry) { return entry % 100; }
// A round offset that can be undone: 215 becomes 10215, and the fit test subtracts 10000 again to
// learn which item a slot holds.
constexpr uint32_t shown(uint32_t entry) { return entry + 10000; }

// A template for each Entry value, so trying one of them on resolves in the same frame. Tests that
// need a missing template use entries outside this list.
items::Items catalog() {
    items::Items items;
    for (uint32_t e : {kHelm, kNecklace, kChest, kRobe, kCloak, kRing, kDagger, kShield, kBow, kGreatsword, kMace,
                       kOffhand, kOrb, kThrown, kGun}) {
        items::ItemInfo info;
        info.name = "Item " + std::to_string(e);
        info.display_info_id = shown(e);
        info.inventory_type = type_of(e);
        items.insert_template(e, info);
    }
    return items;
}

// Dress and undress concern no single item, so their item field is 0.
DressupIntent dress() { return {DressupKind::Dress, 0}; }
DressupIntent undress() { return {DressupKind::Undress, 0}; }
DressupIntent try_on(uint32_t item) { return {DressupKind::TryOn, item}; }

// A player whose visible equipment is `worn` (slot → entry), with the hide flags.
qnet::ObjectFields player(const std::map<uint16_t, uint32_t>& worn, uint32_t hide = 0) {
    // The bytes of 0x00010001 are 1, 0, 1, 0 from the lowest up, and the scene test expects race 1
    // and gender 1 out of them. The hide flags are written even when 0.
    std::vector<std::pair<uint16_t, uint32_t>> pairs{{2, 0x19}, {kBytes0, 0x00010001}, {kPlayerBytes2, hide}};
    // A slot missing from `worn` gets no field at all, as if the server had never sent it, rather
    // than a field holding 0.
    for (const auto& [slot, entry] : worn) pairs.emplace_back(entry_field(slot), entry);
    return qnet::ObjectFields::from_pairs(pairs);
}

// The display ids the model shows, by slot, leaving out the empty ones.
std::map<uint8_t, uint32_t> showing(const portrait::dressup::EquipSlots& slots) {
    // Empty slots are dropped so that an expected map names just what is visible, and comparing
    // the maps also catches an item in a slot where none belongs.
    std::map<uint8_t, uint32_t> out;
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s].first != 0) out[uint8_t(s)] = slots[s].first;
    return out;
}

// Each case plays its verbs on a fresh room, then lays the room over the worn equipment and
// compares the visible slots. Both parts matter to the fit: a tried-on item can push out another
// try-on as well as a worn item.
TEST(DressUpFit, TheModelShowsWornItemsAndTryOnsThatFitTogether) {
    struct Case {
        const char* what;
        std::map<uint16_t, uint32_t> worn;
        uint32_t hide;
        // Played in order, and the order counts: a bow after a mace and a mace after a bow end
        // differently.
        std::vector<DressupIntent> verbs;
        // Slots not named here are expected to be empty.
        std::map<uint8_t, uint32_t> expected;
    };
    // Two neighbouring cases show the two-hander rule. A shield tried on against a worn greatsword
    // leaves slot 15 empty, but with a dagger tried on first, the dagger has already replaced the
    // greatsword and both stay. In the undressing case the helm, the chest and the tried-on cloak
    // go, the dagger covers the worn mace in slot 15, and the worn shield stays in 16.
    const Case cases[] = {
        {"the worn set as it is, neck and ranged left out",
         {{0, kHelm}, {1, kNecklace}, {4, kChest}, {14, kCloak}, {15, kMace}, {16, kShield}, {17, kBow}},
         0,
         {dress()},
         {{0, shown(kHelm)}, {4, shown(kChest)}, {14, shown(kCloak)}, {15, shown(kMace)}, {16, shown(kShield)}}},
        {"a two-handed sword tried on over a worn shield shows alone",
         {{15, kMace}, {16, kShield}},
         0,
         {try_on(kGreatsword)},
         {{15, shown(kGreatsword)}}},
        {"a shield tried on beside a worn two-handed sword shows alone",
         {{15, kGreatsword}},
         0,
         {try_on(kShield)},
         {{16, shown(kShield)}}},
        {"a dagger and a shield tried on show together",
         {{15, kGreatsword}},
         0,
         {try_on(kDagger), try_on(kShield)},
         {{15, shown(kDagger)}, {16, shown(kShield)}}},
        {"a bow after a dagger and a shield empties the hands",
         {},
         0,
         {try_on(kDagger), try_on(kShield), try_on(kBow)},
         {{17, shown(kBow)}}},
        {"a worn mace keeps a tried-on off-hand weapon and a held orb beside it",
         {{15, kMace}},
         0,
         {try_on(kOffhand), try_on(kOrb)},
         {{15, shown(kMace)}, {16, shown(kOrb)}}},
        {"a thrown weapon goes to the ranged slot and empties the hands",
         {{15, kDagger}, {16, kShield}},
         0,
         {try_on(kThrown)},
         {{17, shown(kThrown)}}},
        {"a gun beside nothing in the hands shows alone",
         {},
         0,
         {try_on(kGun)},
         {{17, shown(kGun)}}},
        {"the later of two ranged try-ons wins",
         {},
         0,
         {try_on(kBow), try_on(kThrown)},
         {{17, shown(kThrown)}}},
        {"a main-hand weapon tried on after a bow takes the hand back",
         {{16, kShield}},
         0,
         {try_on(kBow), try_on(kMace)},
         {{15, shown(kMace)}}},
        {"a hidden helm and cloak stay hidden",
         {{0, kHelm}, {4, kChest}, {14, kCloak}},
         kHidesHelm | kHidesCloak,
         {dress()},
         {{4, shown(kChest)}}},
        {"a tried-on helm shows though the player hides his",
         {{0, kHelm}, {14, kCloak}},
         kHidesHelm | kHidesCloak,
         {try_on(kHelm)},
         {{0, shown(kHelm)}}},
        {"undressing hides worn armour and keeps the weapons, worn and tried on",
         {{0, kHelm}, {4, kChest}, {15, kMace}, {16, kShield}},
         0,
         {try_on(kDagger), try_on(kCloak), undress()},
         {{15, shown(kDagger)}, {16, shown(kShield)}}},
        {"armour tried on after undressing shows",
         {{0, kHelm}, {4, kChest}},
         0,
         {undress(), try_on(kRobe)},
         {{4, shown(kRobe)}}},
        {"dressing shows the worn set again and drops the try-ons",
         {{4, kChest}, {15, kMace}},
         0,
         {try_on(kGreatsword), try_on(kRobe), undress(), dress()},
         {{4, shown(kChest)}, {15, shown(kMace)}}},
        {"a ring resolves and shows nothing", {{4, kChest}}, 0, {try_on(kRing)}, {{4, shown(kChest)}}},
    };
    const items::Items items = catalog();
    for (const Case& c : cases) {
        // One verb a frame, each frame resolving what its try-on asked for.
        DressUpRoom room;
        // Resolving after each verb settles the try-ons one by one, so "the later one wins" is
        // tested across frames and not within one batch.
        for (const DressupIntent& verb : c.verbs) {
            apply_intents(room, {verb});
            room.resolve_pending(items, nullptr);
        }
        // Holds for the ring too: it has no place on the model, yet its entry must leave the list
        // once its template is known.
        EXPECT_TRUE(room.pending.empty()) << c.what;
        // The worn equipment is made after the verbs have run, so the room can't have looked at
        // it. Worn items and try-ons meet in dressup_scene.
        const qnet::ObjectFields fields = player(c.worn, c.hide);
        const auto scene = dressup_scene(room, &fields, 49, &items, nullptr, nullptr);
        // The scene is dereferenced below, so a missing one ends the test here, and the cases
        // after it are not run.
        ASSERT_TRUE(scene) << c.what;
        EXPECT_EQ(showing(scene->items), c.expected) << c.what;
        // The second value of a slot is the item's inventory type. For the bow, display 10215 goes
        // back to entry 215 and so to type 15. The slot is printed as int because a uint8_t would
        // come out as a character.
        for (const auto& [slot, display] : showing(scene->items))
            EXPECT_EQ(scene->items[slot].second, type_of(display - 10000)) << c.what << " slot " << int(slot);
    }
}

// Takes away one precondition at a time: an open room, the player's fields, a display id, and the
// field with race and gender. Without any one of them there is no scene.
TEST(DressUpFit, TheSceneNeedsAnOpenRoomAndThePlayersLook) {
    const items::Items items = catalog();
    DressUpRoom room;
    const qnet::ObjectFields fields = player({});
    EXPECT_FALSE(dressup_scene(room, &fields, 49, &items, nullptr, nullptr)) << "closed";
    // Opens the room directly, so the checks that follow fail for their own reason and not because
    // the room is closed.
    room.dress();
    EXPECT_FALSE(dressup_scene(room, nullptr, 49, &items, nullptr, nullptr)) << "no player";
    EXPECT_FALSE(dressup_scene(room, &fields, std::nullopt, &items, nullptr, nullptr)) << "no display";
    // Leaves out kBytes0, which player() otherwise sets.
    const qnet::ObjectFields bare = qnet::ObjectFields::from_pairs({{2, 0x19}});
    EXPECT_FALSE(dressup_scene(room, &bare, 49, &items, nullptr, nullptr)) << "race and gender unknown";

    // Race 1, gender 1 from the first bytes; hair and face bytes never sent read 0.
    const auto scene = dressup_scene(room, &fields, 49, &items, nullptr, nullptr);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->display, 49u);
    EXPECT_EQ(std::pair(scene->race, scene->gender), std::pair(uint8_t(1), uint8_t(1)));
    EXPECT_EQ(scene->hair_style, 0);
    EXPECT_FALSE(scene->emblem);
}

// The feed over a real interface with the two dress-up frames and the model inside the first.
struct DressUpWorld {
    // Must be declared before `feed`, which is built from it, since members are initialised in the
    // order they are declared.
    engine::World w;
    // The sending end goes into NetCommands for the feed, while the receiving end stays here for
    // sent() to read.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;
    Registered feed{w, &feed_dressup};

    // Failures in here are reported with EXPECT, because ASSERT returns from the function and
    // can't be used in a constructor.
    DressUpWorld() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        w.insert_non_send_resource(std::move(*vm));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(catalog());
        w.init_resource<DressUpRoom>();
        w.init_resource<portrait::dressup::DressUpPreview>();
        w.init_resource<ui_guild::GuildState>();
        // The worn set the feed tests start from: display 10105 in slot 4 and 10221 in slot 15.
        // The 49 is the display id the scene later reports.
        me = w.spawn(qnet::ObjectStore{player({{4, kChest}, {15, kMace}})}, qnet::NetEntity{{}, 49, 1.0f},
                     qnet::SelfPlayer{});
        // The auction frame starts hidden and the other one shown, so a verb at the start finds
        // one of the two visible.
        lua("DressUpFrame = CreateFrame('Frame', 'DressUpFrame') "
            "DressUpModel = CreateFrame('DressUpModel', 'DressUpModel', DressUpFrame) "
            "AuctionDressUpFrame = CreateFrame('Frame', 'AuctionDressUpFrame') AuctionDressUpFrame:Hide()");
    }
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    // ASSERT leaves just this helper, so a failing script is reported but the calling test goes
    // on.
    void lua(const std::string& code) { ASSERT_TRUE(host().run(code).has_value()) << code; }
    const DressUpRoom& room() { return *w.res<DressUpRoom>(); }
    const portrait::dressup::DressUpPreview& preview() { return *w.res<portrait::dressup::DressUpPreview>(); }
    // Runs the feed once and returns what the preview then shows. A closed room and a model
    // wearing nothing both give an empty map, so tests that care also check preview().look.
    std::map<uint8_t, uint32_t> frame() {
        feed.run();
        return preview().look ? showing(preview().look->items) : std::map<uint8_t, uint32_t>{};
    }
    // Takes the commands out of the channel, so each call returns those sent since the last one.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
};

// Follows one room from closed to open and back to closed. Each step builds on the look the one
// before it left, so the order of the steps is part of the test.
TEST(DressUpFeed, TheModelsVerbsOpenTheRoomAndHidingBothFramesClosesIt) {
    DressUpWorld t;
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{})) << "closed until a verb";
    EXPECT_FALSE(t.preview().look);

    // The item is given once as a number and once as a string, and both forms must work. The robe
    // replaces the worn chest in slot 4, the greatsword the worn mace in slot 15.
    t.lua("DressUpModel:TryOn(" + std::to_string(kGreatsword) + ") DressUpModel:TryOn('" +
          std::to_string(kRobe) + "') DressUpModel:SetFacing(0.5)");
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kRobe)}, {15, shown(kGreatsword)}}));
    EXPECT_FLOAT_EQ(t.preview().facing, 0.5f);
    EXPECT_EQ(t.preview().look->display, 49u);
    // A frame that changes nothing leaves the preview untouched, so it is not rebuilt.
    const auto written = t.w.res_ticks<portrait::dressup::DressUpPreview>()->changed;
    (void)t.frame();
    // Comparing ticks also catches a rewrite with equal contents, which comparing the looks would
    // miss.
    EXPECT_EQ(t.w.res_ticks<portrait::dressup::DressUpPreview>()->changed, written);

    t.lua("DressUpModel:Undress()");
    // The tried-on robe goes, and the worn chest under it doesn't come back. The greatsword stays
    // because undressing spares the weapons.
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{15, shown(kGreatsword)}}));

    // The player-model methods on the dress-up model dress it again.
    t.lua("DressUpModel:SetUnit('player')");
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kChest)}, {15, shown(kMace)}}));

    // Hiding one frame while the other is shown keeps the room; hiding both closes it.
    t.lua("AuctionDressUpFrame:Show() DressUpFrame:Hide()");
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kChest)}, {15, shown(kMace)}}));
    EXPECT_TRUE(t.room().open);
    // The try-on and the hiding reach the feed in the same frame, and the closing wins: the shield
    // neither shows nor opens the room again.
    t.lua("DressUpModel:TryOn(" + std::to_string(kShield) + ") AuctionDressUpFrame:Hide()");
    {
        // Lives in its own block so that just this one frame is searched for log lines.
        const quarnel_fixtures::DebugLines debug;
        EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{}));
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_dressup:"), 0u) << "closed without a word";
    }
    EXPECT_FALSE(t.preview().look);
    EXPECT_FALSE(t.room().open);
    EXPECT_TRUE(t.room().slots[kOffHand] == std::nullopt) << "closing forgets the try-ons";
    // The room is closed and there is no look, yet the facing still has to reach the preview.
    t.lua("DressUpModel:SetFacing(1.25)");
    (void)t.frame();
    EXPECT_FLOAT_EQ(t.preview().facing, 1.25f) << "the facing follows every frame";
    // First call in this test, so it covers the whole of it: templates that are already known
    // cause no query.
    EXPECT_EQ(t.sent(), std::vector<std::string>{});
}

// Follows two unknown items, one whose template arrives and one the server reports as missing.
// Both must be asked for and both must leave the pending list.
TEST(DressUpFeed, ATryOnWaitsForItsTemplateAndIsShownFromTheFrameItArrives) {
    DressUpWorld t;
    // Not in catalog(), so the first frame has to ask for it, and the worn set shows unchanged
    // meanwhile.
    constexpr uint32_t kLate = 4321;
    t.lua("DressUpModel:TryOn(" + std::to_string(kLate) + ")");
    const std::map<uint8_t, uint32_t> worn{{4, shown(kChest)}, {15, shown(kMace)}};
    EXPECT_EQ(t.frame(), worn);
    EXPECT_EQ(t.sent(), std::vector<std::string>{"ItemQuery { entry: 4321, guid: 0 }"});
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t.frame(), worn) << "still waiting";
    EXPECT_EQ(t.sent(), std::vector<std::string>{}) << "asked once";
    EXPECT_EQ(t.room().pending, std::vector<uint32_t>{kLate});

    items::ItemInfo shield;
    // The numbers are set by hand, since this entry doesn't follow the catalog's rule. Type 14 is
    // a shield, so it lands in slot 16 beside the worn mace.
    shield.display_info_id = 777;
    shield.inventory_type = 14;
    t.w.res_mut<items::Items>()->insert_template(kLate, shield);
    // No new verb was given: the waiting try-on is picked up by the next frame alone.
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kChest)}, {15, shown(kMace)}, {16, 777}}));
    EXPECT_TRUE(t.room().pending.empty());

    // An item the server does not know leaves the list instead of waiting for ever.
    constexpr uint32_t kUnknown = 999;
    t.lua("DressUpModel:TryOn(" + std::to_string(kUnknown) + ")");
    (void)t.frame();
    EXPECT_EQ(t.sent(), std::vector<std::string>{"ItemQuery { entry: 999, guid: 0 }"});
    // An empty template records that the item doesn't exist, which differs from having no answer
    // yet.
    t.w.res_mut<items::Items>()->insert_template(kUnknown, std::nullopt);
    const quarnel_fixtures::DebugLines debug;
    (void)t.frame();
    EXPECT_TRUE(t.room().pending.empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_dressup:"), 0u) << "left out without a word";
}

// The wait also applies to worn equipment: the slot stays empty, the template is asked for, and
// the item appears without another verb.
TEST(DressUpFeed, AWornItemWithoutItsTemplateStaysEmptyUntilItArrives) {
    DressUpWorld t;
    constexpr uint32_t kBoots = 5008;
    // Slot 7 is field 260 + 84 = 344. It is set before Dress() opens the room, so the first open
    // frame already meets the unknown item.
    t.w.get_mut<qnet::ObjectStore>(t.me)->fields.insert(entry_field(7), kBoots);
    t.lua("DressUpModel:Dress()");
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kChest)}, {15, shown(kMace)}}));
    EXPECT_EQ(t.sent(), std::vector<std::string>{"ItemQuery { entry: 5008, guid: 0 }"});
    items::ItemInfo boots;
    boots.display_info_id = 888;
    boots.inventory_type = 8;
    t.w.res_mut<items::Items>()->insert_template(kBoots, boots);
    EXPECT_EQ(t.frame(), (std::map<uint8_t, uint32_t>{{4, shown(kChest)}, {7, 888}, {15, shown(kMace)}}));
}

}  // namespace
}  // namespace quarnel_app::ui_dressup
