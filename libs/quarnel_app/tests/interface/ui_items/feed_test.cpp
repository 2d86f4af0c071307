// The container feed over a small world of replicated items: the view of one slot (empty views,
// missing templates, timers, enchantment lines, durability, cooldowns and charters), and what one run
// pushes and fires into a recording script host: bag swaps and removals, in-place count changes,
// bank slots, the keyring by level, failure lines, a reloaded interface, the queued lock changes and
// opened bags, and the gate's audit of a push that none of its inputs explains.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/itembagfamily.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_items::feed::feed_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;
using quarnel_ui::script::container::EnchantView;
using quarnel_ui::script::container::PetitionSlotView;
using quarnel_ui::script::container::SlotCooldown;
using namespace feed_world;

// Runs the slot view and the container feed against a small world built in memory and compares the
// results with exact values. SlotWorld calls resolve_slot directly, with no state of the feed in
// between. The feed tests change the player or items through FeedWorld, run the registered system,
// and read what reached RecordingPort as one joined text, so the order of pushes and events is
// checked too. The feed remembers what it pushed in state local to its system, so a test about a
// change runs it once and empties the recording before making that change. Time stands still at
// kT0, which the interface clock reads as kUiNow.
const Instant kT0 = std::chrono::steady_clock::time_point{} + 1000h;
constexpr double kUiNow = 100.0;
constexpr uint64_t kMe = 0x10;
constexpr uint64_t kItem = 0x4000000000000100ull;  // item GUIDs count up from here
constexpr uint32_t kLinen = 2589, kSilkPack = 4245, kSoulPouch = 21340, kQuiver = 2101, kKey = 5396, kPotion = 118, kCharter = 5863;

// Template fields not set here keep their defaults. Quality shows up in the link colour: the
// default 1 gives ffffffff and 2 gives 1eff00 in the links expected below.
items::ItemInfo item_info(std::string name, uint32_t quality = 1) {
    items::ItemInfo info;
    info.name = std::move(name);
    info.quality = quality;
    return info;
}

// Enchantments 1234 and 56 are named, 77 hides its name from tooltips, 88 has none.
quarnel_formats::item_visuals::EnchantCatalog enchantments() {
    // Rows are given as column and value pairs: column 0 is the id that items refer to, 13 the
    // name and 23 the flags, of which bit 0x2 hides the line. The bytes go through the real table
    // loader, so the column numbers have to match what it reads.
    DbcWriter w(24);
    w.row(sparse_row(24, {{0, 1234u}, {13, "Agility"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 56u}, {13, "Stamina"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 77u}, {13, "Hidden"}, {23, 0x2u}}));
    w.row(sparse_row(24, {{0, 88u}, {13, ""}, {23, 0u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    return *quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
}

// Id 7 is the display id that the linen template gets in the first slot test, and column 5 is the
// icon name, without the "Interface\Icons\" prefix that the view puts in front.
quarnel_formats::items::ItemDisplayCatalog displays() {
    DbcWriter w(23);
    w.row(sparse_row(23, {{0, 7u}, {5, "INV_Fabric_Linen_01"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemDisplayInfo.dbc"), w.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

// Id 5 is matched by the value 5 in item field 44. Its text is appended to the item name in the
// link.
quarnel_formats::item_random_properties::RandomPropertyCatalog suffixes() {
    DbcWriter w(16);
    w.row(sparse_row(16, {{0, 5u}, {7, "of the Bear"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    return *quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
}

// The ids are matched against the bag_family of a bag's template. Family 0, which a plain bag has,
// gets no row, and the failure test depends on that to reach the line without a family name.
ItemBagFamilies bag_families() {
    DbcWriter w(10);
    w.row(sparse_row(10, {{0, 1u}, {1, "Arrows"}}));
    w.row(sparse_row(10, {{0, 3u}, {1, "Soul Shards"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemBagFamily.dbc"), w.bytes()}});
    return {*quarnel_formats::itembagfamily::load_item_bag_families(chain.chain())};
}

// A script host that writes down every container push and event, one line each, and answers global
// strings from a table.
struct RecordingPort final : ContainerPort {
    // Identifies the interface the feed talks to. Raising it is how a test simulates a reload: the
    // feed then treats everything it pushed before as unknown.
    uint64_t number = 1;
    std::vector<std::string> calls;
    std::map<int64_t, ContainerState> held;  // what the interface holds now
    // One entry per call, even when the value is the same as before. Its length therefore also
    // shows whether a run got past the gate, which the call texts cannot show when an open run
    // finds no difference.
    std::vector<bool> has_key;
    std::map<std::string, std::string, std::less<>> globals;
    // Kept as one vector per show_lines call and not flattened, so a test can tell one batch of
    // four lines from four batches. These calls do not appear in the text returned by take().
    std::vector<std::vector<FailureLine>> batches;

    uint64_t session() const override { return number; }
    // A missing state means the container is gone: it is logged as "set 2 none" and erased from
    // held. A present state replaces the earlier one as a whole.
    void set_container(int64_t container, std::optional<ContainerState> state) override {
        calls.push_back(fmt::format("set {}{}", container, state ? "" : " none"));
        if (state) held[container] = std::move(*state);
        else held.erase(container);
    }
    void set_has_key(bool owned) override { has_key.push_back(owned); }
    void fire_event(std::string_view name, std::vector<ScriptValue> args) override {
        std::string line(name);
        for (const ScriptValue& a : args)
            std::visit(
                [&line](const auto& v) {
                    // Decided at compile time, so the formatting branch is not instantiated for
                    // Nil, and an explicit nil argument stays visible in the recorded line, unlike
                    // an argument that was not passed.
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, ScriptValue::Nil>) line += " nil";
                    else line += fmt::format(" {}", v);
                },
                a.value);
        calls.push_back(std::move(line));
    }
    std::optional<std::string> global_text(std::string_view name) const override {
        // A name that is not in the table gives nullopt, while a name with an empty text gives an
        // empty string. The failure test uses both cases and expects no line from either.
        const auto found = globals.find(name);
        return found == globals.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void show_lines(const std::vector<FailureLine>& lines) override { batches.push_back(lines); }

    // The calls since the last take, joined with "; ".
    std::string take() { return fmt::format("{}", fmt::join(std::exchange(calls, {}), "; ")); }
};

// The player with its positions, the items in the object store and the feed as a system.
struct FeedWorld {
    engine::World w;
    RecordingPort port;
    engine::SystemId feed_id;
    // Empty until show_player runs for the first time. A test that leaves it so exercises the feed
    // without a player object.
    std::optional<engine::Entity> me;
    // The wanted fields of the player, edited by the tests. Edits reach the world only through
    // show_player. Field 34 is the level, which sets the keyring size.
    Fields player = Fields{}.guid(0, kMe).set(2, 0x19).set(34, 60);
    uint64_t next_guid = kItem;

    FeedWorld() {
        feed_world::init_feed_resources(w, ui_script::UiClock{kUiNow, kT0});
        // The lambda captures this, so the fixture must stay at the address where it was built; a
        // copied or moved one would still write to the old port. The Local state belongs to this
        // registration and lives on between runs, which is what makes a quiet run possible.
        feed_id = w.register_system("feed_containers", [this](engine::World& world, engine::Local<ContainerFeedState> s) {
            run_containers(world, *s, port);
        });
    }
    // ASSERT_TRUE needs a function that returns void, so the run is separate from feed_and_take,
    // which returns text. A failed assertion leaves only this function; the calling test goes on.
    void feed() { ASSERT_TRUE(w.run_system(feed_id)); }
    std::string feed_and_take() {
        feed();
        return port.take();
    }

    // The first call spawns the player and enters it in the GUID index by hand, since the object
    // is spawned here directly. Later calls keep the entity and replace its whole field set with
    // what player holds now.
    void show_player() {
        if (!me) {
            me = w.spawn(qnet::Guid{kMe}, qnet::ObjectStore{player.build()}, qnet::SelfPlayer{});
            w.res_mut<qnet::GuidIndex>()->map[kMe] = *me;
        } else {
            w.get_mut<qnet::ObjectStore>(*me)->fields = player.build();
        }
    }
    // Puts a GUID into a position field of the player (0 empties it).
    void place(uint16_t field, uint64_t guid) {
        // The GUID is written to the kept fields first and then published, so earlier placements
        // survive. Calling this before show_player also creates the player.
        player.guid(field, guid);
        show_player();
    }
    // The item exists in the world afterwards but lies in no slot until its GUID is written to a
    // position field of the player or of a bag. Pass container as true for bags.
    uint64_t add_item(const Fields& fields, bool container = false) {
        const uint64_t guid = next_guid++;
        feed_world::add_item(w, guid, fields, container);
        return guid;
    }
    // Replaces all fields of the item and does not merge, so a caller has to repeat those that
    // should stay. The GUID must be one that add_item returned, because the lookup is dereferenced
    // unchecked.
    void change_item(uint64_t guid, const Fields& fields) {
        w.get_mut<qnet::ObjectStore>(*w.res<qnet::GuidIndex>()->find(guid))->fields = fields.build();
    }
    void teach(uint32_t entry, items::ItemInfo info) { w.res_mut<items::Items>()->insert_template(entry, std::move(info)); }
    // Uses at(), so asking for a container that the interface does not hold throws and fails the
    // test instead of adding an empty entry.
    const ContainerState& held(int64_t container) { return port.held.at(container); }
};

// The slot views over a FeedWorld's objects with its resources.
struct SlotWorld : FeedWorld {
    quarnel_formats::item_visuals::EnchantCatalog enchants = enchantments();
    quarnel_formats::items::ItemDisplayCatalog icons = displays();
    quarnel_formats::item_random_properties::RandomPropertyCatalog properties = suffixes();
    ui_petition::PetitionState petitions;
    // When false, view() passes a null pointer in place of the enchantment table.
    bool with_enchants = true;

    // Resolves the slot afresh on each call, so a change to an object, template or cache shows in
    // the next call without running the feed. Resolving can also leave requests behind: the
    // template cache and the petition records are marked pending by it, and tests check that.
    std::optional<ContainerSlot> view(uint64_t guid) {
        const qnet::Objects objects(*w.res<qnet::GuidIndex>(), w.query<const qnet::ObjectStore&>(),
                                    w.query<engine::Entity, engine::With<qnet::SelfPlayer>>(),
                                    w.query<const items::Countdowns&>());
        // The initialisers are matched to the members of SlotSources by position. A member added
        // or moved there has to be followed here, above all among the null pointers, which the
        // compiler would accept in a wrong place.
        const SlotSources from{&objects,
                               w.res<items::Items>(),
                               &icons,
                               &properties,
                               with_enchants ? &enchants : nullptr,
                               nullptr,
                               w.res<spell::cooldowns::Cooldowns>(),
                               nullptr,
                               w.res<names::NameCache>(),
                               &petitions,
                               kT0,
                               kUiNow,
                               false};
        return resolve_slot(guid, from);
    }
    items::Countdowns& timers(uint64_t guid) { return *w.get_mut<items::Countdowns>(*w.res<qnet::GuidIndex>()->find(guid)); }
};

// Separates three answers: no slot for GUID 0, an occupied slot with count 0 for an item that
// cannot be read yet, and a partly filled slot for an item whose template is still unknown.
TEST(ResolveSlot, EmptyPositionsAndItemsNotKnownYet) {
    SlotWorld t;
    EXPECT_EQ(t.view(0), std::nullopt) << "an empty position has no slot";
    ContainerSlot empty;
    empty.count = 0;
    EXPECT_EQ(t.view(0x4000000000009999ull), empty) << "an item whose object has not arrived is occupied but empty";
    // Field 14 holds 5, yet the result equals the empty slot: without an entry nothing of the
    // instance is shown.
    EXPECT_EQ(t.view(t.add_item(Fields{}.set(14, 5))), empty) << "an object without an entry";

    // The instance's own parts come before its template.
    const uint64_t linen = t.add_item(item_fields(kLinen, 20).set(21, 0x1).set(22, 1234).set(45, 9));
    // What the instance alone provides: field 21 gives flags and bound, field 22 the enchantment
    // and field 45 readable. Link, texture and quality stay at their defaults, and the comparison
    // of the whole struct proves that none of them is filled in early.
    ContainerSlot early;
    early.count = 20;
    early.item_id = kLinen;
    early.flags = 0x1;
    early.bound = true;
    early.readable = true;
    early.enchants = {EnchantView{0, false, "Agility", 0, std::nullopt}};
    EXPECT_EQ(t.view(linen), early);
    EXPECT_TRUE(t.w.res<items::Items>()->cache.is_pending(kLinen)) << "the template is asked for";

    auto info = item_info("Linen Cloth", 2);
    // Leads to the display row with id 7 and so to the icon path expected below. The inventory
    // type 1 becomes the only equip slot and makes the item usable.
    info.display_info_id = 7;
    info.inventory_type = 1;
    t.teach(kLinen, info);
    // All earlier fields are repeated because change_item replaces the set. The new one is field
    // 44, the random property: its id 5 is the third number in the link and its text ends the name
    // there.
    t.change_item(linen, item_fields(kLinen, 20).set(21, 0x1).set(22, 1234).set(45, 9).set(44, 5));
    const auto full = t.view(linen);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->link, "|cff1eff00|Hitem:2589:0:5:0|h[Linen Cloth of the Bear]|h|r");
    EXPECT_EQ(full->texture, "Interface\\Icons\\INV_Fabric_Linen_01");
    EXPECT_EQ(full->quality, 2u);
    EXPECT_EQ(full->equip_slots, (std::vector<uint8_t>{1}));
    EXPECT_TRUE(full->usable);
    EXPECT_EQ(full->count, 20u);
    EXPECT_FALSE(full->locked);
}

TEST(ResolveSlot, TimersShowWholeSecondsLeft) {
    SlotWorld t;
    t.teach(kLinen, item_info("Linen Cloth"));
    // A temporary enchantment in slot 1 (timer 2), and the item's own lifetime.
    const uint64_t guid = t.add_item(item_fields(kLinen).set(22 + 3, 56));
    // The times left are cut down to whole seconds but reported in milliseconds: 12700 becomes
    // 12000 and 1500 becomes 1000. A deadline that has passed gives no value, not zero or a
    // negative number.
    struct Case {
        std::chrono::milliseconds enchant_left, lifetime_left;
        std::optional<uint64_t> enchant_ms, lifetime_ms;
    } const cases[] = {
        {12700ms, 90400ms, 12000, 90000},
        {1500ms, 1000ms, 1000, 1000},
        {-5ms, -1ms, std::nullopt, std::nullopt},  // run out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enchant_left.count());
        t.timers(guid).enchants[1] = kT0 + c.enchant_left;
        t.timers(guid).lifetime = kT0 + c.lifetime_left;
        const auto v = t.view(guid);
        ASSERT_TRUE(v);
        // Holds for the expired case as well: a run-out timer removes the remaining time but not
        // the enchantment line, which goes only when the item's fields change.
        ASSERT_EQ(v->enchants.size(), 1u);
        EXPECT_EQ(v->enchants[0].remaining_ms, c.enchant_ms);
        EXPECT_EQ(v->lifetime_ms, c.lifetime_ms);
    }
}

// Each enchantment slot takes three fields from 22 on, the id first and the charges third. Slot 0
// thus has its id in 22 and its charges in 24, and slots 1, 2 and 3 have their ids in 25, 28 and
// 31.
TEST(ResolveSlot, EnchantmentLinesLeaveOutHiddenAndUnnamedOnes) {
    SlotWorld t;
    t.teach(kLinen, item_info("Linen Cloth"));
    // Slots 0–3: named with charges, hidden from tooltips, without a name, stored negative.
    const uint64_t guid =
        t.add_item(item_fields(kLinen).set(22, 1234).set(24, 3).set(25, 77).set(28, 88).set(31, uint32_t(-56)));
    // The latch outlives a single test, so an enchanted view in an earlier test of the same
    // process may already have used up the one log line.
    quarnel_app::items::reset_enchant_log_latch();
    // The log keeps lines from earlier tests, so the checks below compare with this count and not
    // with zero.
    const size_t logged = quarnel_fixtures::log_lines_with("item enchant: ");
    const auto v = t.view(guid);
    ASSERT_TRUE(v);
    // The first number is the enchantment slot, not the place in the list, so the second entry is
    // 3 although slots 1 and 2 are left out. The id -56 is looked up as 56 and sets the flag to
    // true.
    EXPECT_EQ(v->enchants, (std::vector<EnchantView>{{0, false, "Agility", 3, std::nullopt},
                                                     {3, true, "Stamina", 0, std::nullopt}}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), logged + 1) << "the run's first enchanted view";
    (void)t.view(guid);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), logged + 1) << "once in the run";
    t.with_enchants = false;
    EXPECT_TRUE(t.view(guid)->enchants.empty()) << "without the enchantment table there are no lines";
}

TEST(ResolveSlot, DurabilityNeedsAMaximum) {
    SlotWorld t;
    t.teach(kLinen, item_info("Linen Cloth"));
    // An item at 0 of 40 still shows its durability, since only a maximum of zero or a missing
    // value hides it. In the failure message -1 stands for a missing value.
    struct Case {
        std::optional<uint32_t> current, maximum;
        std::optional<std::pair<uint32_t, uint32_t>> shown;
    } const cases[] = {
        {30, 40, std::pair{30u, 40u}},
        {0, 40, std::pair{0u, 40u}},
        {0, 0, std::nullopt},
        {std::nullopt, 40, std::nullopt},
    };
    for (const Case& c : cases) {
        Fields f = item_fields(kLinen);
        // A missing value leaves the field out of the object altogether, which is a different case
        // from a field holding 0.
        if (c.current) f.set(46, *c.current);
        if (c.maximum) f.set(47, *c.maximum);
        EXPECT_EQ(t.view(t.add_item(f))->durability, c.shown)
            << (c.current ? int64_t(*c.current) : -1) << "/" << (c.maximum ? int64_t(*c.maximum) : -1);
    }
}

TEST(ResolveSlot, UseSpellCooldownOnTheInterfaceClock) {
    SlotWorld t;
    auto potion = item_info("Minor Healing Potion");
    // The 60000 is the cooldown in milliseconds and comes back as the duration in the view.
    potion.use_spell = quarnel_protocol::messages::items::ItemUseSpell{439, 60000, 4, -1};
    t.teach(kPotion, potion);
    const uint64_t guid = t.add_item(item_fields(kPotion, 3));
    EXPECT_EQ(t.view(guid)->cooldown, std::nullopt) << "not on cooldown";
    // Started 3.5 s ago while the interface clock reads 100.0.
    t.w.res_mut<spell::cooldowns::Cooldowns>()->start_item(kPotion, *potion.use_spell, nullptr, kT0 - 3500ms);
    // The start is carried over to the interface clock: kT0 reads 100.0 seconds there, so 3.5
    // seconds earlier is 96.5, given as 96500 milliseconds.
    EXPECT_EQ(t.view(guid)->cooldown, (SlotCooldown{96500, 60000, true}));
    EXPECT_TRUE(t.view(guid)->usable) << "a use spell makes an item usable without an inventory type";
}

// The view fills up in steps, each waiting for a different answer: first the petition record, then
// the name of its owner. Asking for the view is what requests the record.
TEST(ResolveSlot, CharterItemsCarryTheCharterView) {
    SlotWorld t;
    constexpr uint64_t kOwner = 0x42;
    auto charter = item_info("Guild Charter");
    // This flag marks the template as a charter. Without it the same value in field 22 is read as
    // an ordinary enchantment id, as the linen at the end shows.
    charter.flags = 0x2000;
    t.teach(kCharter, charter);
    t.teach(kLinen, item_info("Linen Cloth"));
    // The petition id rides in the first enchantment slot.
    const uint64_t guid = t.add_item(item_fields(kCharter).set(22, 17));
    EXPECT_EQ(t.view(guid)->petition, std::nullopt) << "the record is not known yet";
    EXPECT_TRUE(t.petitions.records.cache.is_pending(17));

    quarnel_protocol::messages::guild::PetitionQueryResponse record;
    record.petition = 17;
    record.owner = kOwner;
    record.guild_name = "Ironforge Bankers";
    record.flags = 1;
    t.petitions.apply_record(record);
    EXPECT_EQ(t.view(guid)->petition, (PetitionSlotView{true, "Ironforge Bankers", std::nullopt}))
        << "the owner's name is asked for";
    t.w.res_mut<names::NameCache>()->insert_player(kOwner, "Thalgrim", std::nullopt);
    EXPECT_EQ(t.view(guid)->petition, (PetitionSlotView{true, "Ironforge Bankers", "Thalgrim"}));

    EXPECT_EQ(t.view(t.add_item(item_fields(kLinen).set(22, 17)))->petition, std::nullopt)
        << "only a charter template carries one";
}

// The cases stand on both sides of each step: 39 and 40, 49 and 50, 60 and 61. An unknown level
// gets the smallest size, 4.
TEST(KeyringSize, GrowsWithTheLevel) {
    const std::pair<std::optional<uint32_t>, uint32_t> cases[] = {
        {std::nullopt, 4}, {1, 4}, {39, 4}, {40, 8}, {49, 8}, {50, 12}, {60, 12}, {61, 16}};
    for (const auto& [level, size] : cases) EXPECT_EQ(keyring_size(level), size) << (level ? int64_t(*level) : -1);
}

// ---- the feed -------------------------------------------------------------------------------------

// A backpack with a stack of 20 cloth, a plain 6-slot bag in bag slot 1 holding a potion, a soul
// pouch in bag slot 2 and an empty bank.
struct Packed : FeedWorld {
    // GUIDs of the objects made in the constructor, kept so that tests can change or lock exactly
    // these.
    uint64_t cloth = 0, bag = 0, pouch = 0, potion = 0;
    Packed() {
        // Templates are taught before the first run, so names and links are complete in the first
        // push and no later arrival of a template causes another one.
        teach(kLinen, item_info("Linen Cloth"));
        teach(kPotion, item_info("Minor Healing Potion"));
        auto pouch_info = item_info("Soul Pouch");
        pouch_info.bag_family = 3;
        teach(kSoulPouch, pouch_info);
        teach(kSilkPack, item_info("Small Silk Pack"));
        cloth = add_item(item_fields(kLinen, 20));
        potion = add_item(item_fields(kPotion, 2));
        // The potion has to exist already, because its GUID is written into the bag's first slot.
        // Field 48 is the number of slots.
        bag = add_item(item_fields(kSilkPack).set(48, 6).guid(bag_slot_field(0), potion), true);
        pouch = add_item(item_fields(kSoulPouch).set(48, 6), true);
        // Fields count from 0 and interface slots from 1, so pack_field(0) is slot 1 of container
        // 0. Inventory positions 19 and 20 are containers 1 and 2.
        player.guid(pack_field(0), cloth).guid(inv_field(19), bag).guid(inv_field(20), pouch);
        show_player();
    }
};

TEST(ContainerFeed, FirstRunPushesEveryContainerAndAQuietRunNothing) {
    Packed t;
    // All containers are stored before the first event fires, so a handler of any BAG_UPDATE can
    // read every bag. The bank, -1, is pushed without an event because it is empty and has no
    // BAG_UPDATE of its own.
    EXPECT_EQ(t.feed_and_take(),
              "set -2; set -1; set 0; set 1; set 2; BAG_UPDATE -2; BAG_UPDATE 0; BAG_UPDATE 1; BAG_UPDATE 2");
    EXPECT_EQ(t.held(0).name, "Backpack");
    EXPECT_EQ(t.held(0).size, 16u);
    EXPECT_EQ(t.held(0).slots.at(1).count, 20u);
    EXPECT_EQ(t.held(1).name, "Small Silk Pack");
    EXPECT_EQ(t.held(1).size, 6u);
    EXPECT_EQ(t.held(1).slots.at(1).item_id, kPotion);
    EXPECT_EQ(t.held(-1).size, 24u);
    EXPECT_EQ(t.held(-2).size, 12u) << "level 60";
    EXPECT_EQ(t.port.has_key, (std::vector<bool>{false}));

    EXPECT_EQ(t.feed_and_take(), "") << "nothing changed";
    // The empty text alone would also fit an open run that found no difference; the unchanged
    // number of has_key calls shows that the run was skipped.
    EXPECT_EQ(t.port.has_key.size(), 1u) << "a closed gate pushes nothing at all";

    // A key on the keyring turns HasKey() on.
    auto key = item_info("Cell Key");
    key.bag_family = 9;
    t.teach(kKey, key);
    t.place(keyring_field(0), t.add_item(item_fields(kKey)));
    EXPECT_EQ(t.feed_and_take(), "set -2; BAG_UPDATE -2");
    EXPECT_EQ(t.port.has_key, (std::vector<bool>{false, true}));
}

// A bag is recognised by its GUID and not by its entry: the new pouch has the same entry as the
// old one and still counts as a swap. The close comes before the new state is stored.
TEST(ContainerFeed, ASwappedBagClosesAndUpdatesARemovedOneOnlyCloses) {
    Packed t;
    t.feed();
    t.port.take();
    const uint64_t other = t.add_item(item_fields(kSoulPouch).set(48, 8), true);
    t.place(inv_field(20), other);
    EXPECT_EQ(t.feed_and_take(), "BAG_CLOSED 2; set 2; BAG_UPDATE 2");
    EXPECT_EQ(t.held(2).size, 8u);

    t.place(inv_field(20), 0);
    // An emptied position is pushed as a missing container and gets no BAG_UPDATE, as there is
    // nothing left to read.
    EXPECT_EQ(t.feed_and_take(), "BAG_CLOSED 2; set 2 none");
    EXPECT_FALSE(t.port.held.contains(2));
}

TEST(ContainerFeed, ASplitStackChangesItsCountInPlace) {
    Packed t;
    t.feed();
    t.port.take();
    // 20 cloth split into 15 and 5 in the backpack.
    t.change_item(t.cloth, item_fields(kLinen, 15));
    t.place(pack_field(4), t.add_item(item_fields(kLinen, 5)));
    // The single ITEM_LOCK_CHANGED belongs to slot 1, where the same entry went from 20 to 15. The
    // new stack in slot 5 fills an empty slot and fires none.
    EXPECT_EQ(t.feed_and_take(), "set 0; ITEM_LOCK_CHANGED; BAG_UPDATE 0");
    EXPECT_EQ(t.held(0).slots.at(1).count, 15u);
    EXPECT_EQ(t.held(0).slots.at(5).count, 5u);

    // Another entry in the same slot is no count change.
    t.place(pack_field(4), t.add_item(item_fields(kPotion, 4)));
    // The count goes from 5 to 4 here, but the entry differs too, so the slot was replaced and the
    // lock event stays out.
    EXPECT_EQ(t.feed_and_take(), "set 0; BAG_UPDATE 0");
}

TEST(ContainerFeed, BankChangesFireTheBankSlotEventNotABagUpdate) {
    Packed t;
    t.feed();
    t.port.take();
    const uint64_t deposit = t.add_item(item_fields(kLinen, 10));
    t.place(bank_field(2), deposit);
    // bank_field(2) is slot 3 of container -1. A slot that gets a new item fires the event without
    // an argument.
    EXPECT_EQ(t.feed_and_take(), "set -1; PLAYERBANKSLOTS_CHANGED");
    EXPECT_EQ(t.held(-1).slots.at(3).count, 10u);

    t.change_item(deposit, item_fields(kLinen, 12));
    // A changed count in an occupied bank slot adds the lock event and gives the bank event the
    // argument "player", which the deposit above did not have.
    EXPECT_EQ(t.feed_and_take(), "set -1; ITEM_LOCK_CHANGED; PLAYERBANKSLOTS_CHANGED player");

    // A bank bag is a container of its own, with its bag events.
    t.place(bank_bag_field(0), t.add_item(item_fields(kSoulPouch).set(48, 6), true));
    // The first bank bag is container 5, following the four bag slots of the player. The bank
    // itself is not pushed again.
    EXPECT_EQ(t.feed_and_take(), "set 5; BAG_UPDATE 5");
    EXPECT_EQ(t.held(5).name, "Soul Pouch");
}

TEST(ContainerFeed, TheKeyringFollowsTheLevel) {
    Packed t;
    // Set before the first run, so that the push is for level 49 and the step to 50 is the only
    // change in the second one.
    t.player.set(34, 49);
    t.show_player();
    t.feed();
    t.port.take();
    EXPECT_EQ(t.held(-2).size, 8u);
    t.player.set(34, 50);
    t.show_player();
    EXPECT_EQ(t.feed_and_take(), "set -2; BAG_UPDATE -2");
    EXPECT_EQ(t.held(-2).size, 12u);
}

TEST(ContainerFeed, AFinishedCooldownOpensTheGateOnce) {
    Packed t;
    t.feed();
    t.port.take();
    // A potion cooldown of a minute that ended ten seconds ago.
    t.w.res_mut<spell::cooldowns::Cooldowns>()->start_item(
        kPotion, quarnel_protocol::messages::items::ItemUseSpell{439, 60000, 4, -1}, nullptr, kT0 - 70s);
    // The cooldown began 70 seconds ago and lasts 60, so this run finds it finished and drops the
    // record.
    t.feed();
    EXPECT_TRUE(t.w.res<spell::cooldowns::Cooldowns>()->records.empty()) << "the finished record is dropped";
    // Counted after the run that dropped the record, so whatever that run pushed is already
    // included and only the two idle runs are measured.
    const size_t open_runs = t.port.has_key.size();
    t.feed();
    t.feed();
    EXPECT_EQ(t.port.has_key.size(), open_runs) << "and the gate stays closed after it";
    // Covers all three runs since the last take: even the run that cleared the record changed no
    // slot.
    EXPECT_EQ(t.port.take(), "");
}

TEST(ContainerFeed, PendingOperationsLockTheirSlots) {
    Packed t;
    t.feed();
    t.port.take();
    // Each operation names a container and a slot. The first hits the cloth, the second slot 2 of
    // bag 1, which is empty: there is nothing to lock there, so bag 1 is not pushed.
    t.w.res_mut<pending_item_ops::PendingItemOps>()->add({{0, 1, t.cloth, 20}, {1, 2, 0, 0}});
    EXPECT_EQ(t.feed_and_take(), "set 0; BAG_UPDATE 0");
    EXPECT_TRUE(t.held(0).slots.at(1).locked);
    EXPECT_FALSE(t.held(1).slots.at(1).locked);
}

TEST(ContainerFeed, InventoryFailuresBecomeLinesOfTheInterfaceTexts) {
    Packed t;
    t.w.insert_resource(bag_families());
    auto quiver = item_info("Light Quiver");
    quiver.bag_family = 1;
    t.teach(kQuiver, quiver);
    // Puts a bag in the bank as well, to show that the bag named by an error is found there too.
    // Position 64 in the errors below is this one.
    t.place(bank_bag_field(1), t.add_item(item_fields(kQuiver).set(48, 8), true));
    t.port.globals = {{"ERR_WRONG_BAG_TYPE_SUBCLASS", "Only %s can be placed in that bag."},
                      {"ERR_WRONG_BAG_TYPE", "That item doesn't go in that container."},
                      {"ERR_CANT_EQUIP_LEVEL_I", "You must reach level %d to use that item."},
                      {"ERR_ITEM_MAX_COUNT", ""}};
    // Each error holds an optional level, the code and the position of a bag. For code 16 the
    // position leads to the bag, its template's family and the name of that family: position 20 is
    // the soul pouch with family 3, hence "Soul Shards".
    t.w.res_mut<EquipErrors>()->errors = {
        {std::nullopt, 16, 20},  // the soul pouch in bag slot 20
        {40, 1, 0},
        {std::nullopt, 22, 0},   // ERR_SLOT_EMPTY: the interface has no text for it
        {std::nullopt, 17, 0},   // ERR_ITEM_MAX_COUNT: an empty text
        {std::nullopt, 16, 64},  // the quiver in bank bag slot 1
        {std::nullopt, 16, 19},  // a bag whose family has no name
    };
    t.feed();
    ASSERT_EQ(t.port.batches.size(), 1u) << "one batch per run";
    // Six errors give four lines in their original order. The two without a usable text drop out,
    // and the silk pack at position 19, with family 0, falls back to the general text.
    EXPECT_EQ(t.port.batches[0],
              (std::vector<FailureLine>{{"ERR_WRONG_BAG_TYPE_SUBCLASS", "Only Soul Shards can be placed in that bag."},
                                        {"ERR_CANT_EQUIP_LEVEL_I", "You must reach level 40 to use that item."},
                                        {"ERR_WRONG_BAG_TYPE_SUBCLASS", "Only Arrows can be placed in that bag."},
                                        {"ERR_WRONG_BAG_TYPE", "That item doesn't go in that container."}}));
    // The queue is emptied completely, including the errors that gave no line, so they are not
    // tried again in the next run.
    EXPECT_TRUE(t.w.res<EquipErrors>()->errors.empty());

    // Without the bag-family table a wrong bag type is the plain line of its code.
    t.w.remove_resource<ItemBagFamilies>();
    t.w.res_mut<EquipErrors>()->errors = {{std::nullopt, 16, 20}};
    t.feed();
    ASSERT_EQ(t.port.batches.size(), 2u);
    EXPECT_EQ(t.port.batches[1], (std::vector<FailureLine>{{"ERR_WRONG_BAG_TYPE", "That item doesn't go in that container."}}));
}

TEST(ContainerFeed, AReloadedInterfaceIsToldEverythingAgain) {
    Packed t;
    t.place(bank_field(1), t.add_item(item_fields(kLinen, 3)));
    t.feed();
    t.port.take();
    // Only the session number changes and the world stays as it is, so the repeated pushes come
    // from this alone.
    t.port.number = 2;
    EXPECT_EQ(t.feed_and_take(),
              "set -2; set -1; set 0; set 1; set 2; BAG_UPDATE -2; BAG_UPDATE 0; BAG_UPDATE 1; BAG_UPDATE 2; "
              "PLAYERBANKSLOTS_CHANGED")
        << "no bag was closed, the occupied bank slot is new";
    // The feed has taken over the new number, so the repetition happens once and not in every run
    // after it.
    EXPECT_EQ(t.feed_and_take(), "");
}

TEST(ContainerFeed, QueuedLockChangesAndOpenedBagsWithOrWithoutThePlayer) {
    FeedWorld t;
    // Two released locks give two events, without container or slot as arguments.
    t.w.res_mut<LockTransitions>()->released = {{0, 1}, {1, 3}};
    t.w.res_mut<net::BagOpens>()->containers = {3};
    EXPECT_EQ(t.feed_and_take(), "ITEM_LOCK_CHANGED; ITEM_LOCK_CHANGED; BAG_OPEN 3")
        << "without the player's object only the queues are handled";
    EXPECT_TRUE(t.port.has_key.empty());
    EXPECT_TRUE(t.w.res<LockTransitions>()->released.empty());
    EXPECT_TRUE(t.w.res<net::BagOpens>()->containers.empty());

    t.show_player();
    t.w.res_mut<net::BagOpens>()->containers = {0};
    // The server's request to open a bag comes last, after the container was stored and updated,
    // so the interface can already read the bag it opens. With no bags placed, only the keyring,
    // bank and backpack are pushed.
    EXPECT_EQ(t.feed_and_take(), "set -2; set -1; set 0; BAG_UPDATE -2; BAG_UPDATE 0; BAG_OPEN 0");
}

// The system over the installed script host: the interface's bag functions read what the feed stored
// and its frames hear the events; without a host nothing runs and the queues wait.
TEST(ContainerFeed, TheSystemFeedsTheInstalledScriptHost) {
    Packed t;
    t.w.res_mut<net::BagOpens>()->containers = {2};
    // A second registration with its own local state, so the first run that finds a host pushes
    // everything. The system that FeedWorld registered is not run here.
    const auto system = t.w.register_system("feed_containers", &feed_containers);
    ASSERT_TRUE(t.w.run_system(system));
    EXPECT_EQ(t.w.res<net::BagOpens>()->containers, (std::vector<int64_t>{2})) << "no host: the queue waits";

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    ui_script::install_vm(t.w, std::move(*vm));
    auto& host = *ui_script::installed_vm(t.w);
    ASSERT_TRUE(host.eval(R"(
        Heard = {}
        local f = CreateFrame("Frame")
        f:RegisterEvent("BAG_UPDATE")
        f:RegisterEvent("BAG_OPEN")
        f:SetScript("OnEvent", function() table.insert(Heard, event .. " " .. arg1) end)
    )"));
    ASSERT_TRUE(t.w.run_system(system));
    // Turns a script error into text, so a failing comparison shows the message instead of
    // dereferencing a missing result.
    const auto read = [&host](std::string_view code) {
        auto text = host.eval_string(code);
        return text ? *text : "error: " + text.error().message;
    };
    EXPECT_EQ(read("return table.concat(Heard, ';')"), "BAG_UPDATE -2;BAG_UPDATE 0;BAG_UPDATE 1;BAG_UPDATE 2;BAG_OPEN 2");
    EXPECT_EQ(read("return GetContainerNumSlots(1) .. ' ' .. GetContainerItemLink(0, 1)"),
              "6 |cffffffff|Hitem:2589:0:0:0|h[Linen Cloth]|h|r");
    EXPECT_EQ(read("return tostring(HasKey())"), "nil");
}

// The failure lines through the installed host's message channel: an error line fires its event and
// queues its sound without touching the chat log, whose change mark watchers of new chat lines read.
TEST(ContainerFeed, FailureLinesMarkOnlyTheQueueTheyAppendTo) {
    Packed t;
    t.w.insert_resource(ui_chat::feed::ChatLog{});
    t.w.insert_resource(sound::message::MessageSounds{});
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    ASSERT_TRUE(vm->run("ERR_CANT_EQUIP_LEVEL_I = 'You must reach level %d to use that item.'").has_value());
    // Makes the host keep its fired events, which are taken out after the run to look for the
    // error line.
    vm->set_event_tap(true);
    ui_script::install_vm(t.w, std::move(*vm));
    const auto system = t.w.register_system("feed_containers", &feed_containers);
    const auto chat_tick = [&t] { return t.w.res_changed_tick<ui_chat::feed::ChatLog>(); };
    const auto sound_tick = [&t] { return t.w.res_changed_tick<sound::message::MessageSounds>(); };
    t.w.res_mut<EquipErrors>()->errors = {{40, 1, 0}, {std::nullopt, 22, 0}};  // the second has no text
    // Read before the world's change tick is advanced, so a write during the run gets a newer tick
    // than these and cannot be mistaken for the inserts above.
    const auto chat0 = chat_tick(), sound0 = sound_tick();
    (void)t.w.increment_change_tick();
    ASSERT_TRUE(t.w.run_system(system));
    std::vector<std::string> errors;
    for (auto& [name, args] : ui_script::installed_vm(t.w)->take_tapped_events())
        if (name == "UI_ERROR_MESSAGE") errors.push_back(std::get<std::string>(args.at(0).value));
    EXPECT_EQ(errors, (std::vector<std::string>{"You must reach level 40 to use that item."}));
    // One row for two errors: the one without a text queues no sound either.
    ASSERT_EQ(t.w.res<sound::message::MessageSounds>()->rows.size(), 1u);
    EXPECT_EQ(t.w.res<sound::message::MessageSounds>()->rows[0].key, "ERR_CANT_EQUIP_LEVEL_I");
    EXPECT_NE(sound_tick(), sound0);
    EXPECT_TRUE(t.w.res<ui_chat::feed::ChatLog>()->pending.empty());
    EXPECT_EQ(chat_tick(), chat0) << "no chat line was appended";
}

// An item whose creator's name reaches the name cache behind its change counter: a push that no
// gate input explains.
struct UnexplainedName : Packed {
    static constexpr uint64_t kCrafter = 0x77;
    UnexplainedName() {
        // Field 10 is the creator's GUID. The run that follows sees the item while the name is
        // still unknown, so learning the name later changes the slot.
        place(pack_field(2), add_item(item_fields(kLinen).guid(10, kCrafter)));
        feed();
        port.take();
        // Written to the players map directly and not through insert_player, so the view of the
        // item changes while the gate's inputs stay as they were.
        w.res_mut<names::NameCache>()->players.insert(kCrafter, std::string("Brannock"));
    }
};

TEST(ContainerFeedGateDeathTest, APushUnderAClosedGateStopsTheAudit) {
    {
        // The inner block ends this environment before the one with the audit switched on begins,
        // so the two do not overlap.
        const engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
        UnexplainedName t;
        EXPECT_EQ(t.feed_and_take(), "") << "outside the audit a closed gate skips the run";
    }
    const engine::env::ScopedEnv env{{"QUARNEL_FEED_GATE_CHECK", "1"}};
    // Built after the environment is set, so its own first run is audited as well. That run passes
    // because its gate is open, and only the run below pushes under a closed one.
    UnexplainedName t;
    // The statement runs in a child process, which is the one that dies, and the text is a regular
    // expression matched against its error output.
    EXPECT_DEATH(t.feed(),
                 "feed gate audit: feed_containers pushed a bag diff, a lock event or a server-opened bag on a CLOSED "
                 "gate .* an input is missing from its gate");
}

}  // namespace
}  // namespace quarnel_app::ui_items::feed::feed_test
