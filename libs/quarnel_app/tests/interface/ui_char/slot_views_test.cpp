// One inventory slot's view from the item's fields, its template and the catalogs, and the
// ammunition slot's view counted over the carried bags.
#include "quarnel_app/interface/ui_char/slot_views.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_char {
namespace slot_views_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using namespace ui_items::feed_world;
using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;
using quarnel_ui::script::container::EnchantView;

constexpr uint64_t kCrafter = 0x11;
// kMissing gets no object in SlotWorld; one test adds it later.
constexpr uint64_t kSword = 0x4000000000000100ull, kQuiver = kSword + 1, kBag = kSword + 2, kArrows = kSword + 3,
                   kMoreArrows = kSword + 4, kUncached = kSword + 5, kMissing = kSword + 6, kBagArrows = kSword + 7;
// kUnknownEntry never gets a template, which makes kUncached the item whose template has to be
// asked for.
constexpr uint32_t kSwordEntry = 25, kQuiverEntry = 2101, kBagEntry = 4245, kArrowEntry = 2512, kUnknownEntry = 777;
constexpr uint32_t kSwordDisplay = 7;

// Fills only what these tests vary; the rest keeps its defaults, so a display id must be set
// separately, as the sword does.
items::ItemInfo info(std::string name, uint32_t quality, uint32_t klass, uint32_t sub, uint32_t inventory_type) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    i.class_ = klass;
    i.subclass = sub;
    i.inventory_type = inventory_type;
    return i;
}

// Enchantments 1234 and 56 are named, 77 hides its name from tooltips.
quarnel_formats::item_visuals::EnchantCatalog enchantments() {
    DbcWriter w(24);
    w.row(sparse_row(24, {{0, 1234u}, {13, "Agility"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 56u}, {13, "Sharpened"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 77u}, {13, "Hidden"}, {23, 0x2u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    return *quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
}

quarnel_formats::items::ItemDisplayCatalog displays() {
    DbcWriter w(23);
    // The table holds the bare icon name; the view puts "Interface\\Icons\\" in front of it.
    w.row(sparse_row(23, {{0, kSwordDisplay}, {5, "INV_Sword_04"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemDisplayInfo.dbc"), w.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

quarnel_formats::item_random_properties::RandomPropertyCatalog suffixes() {
    DbcWriter w(16);
    // Suffix 5 is what the sword's field 44 refers to; the view appends the text to the name after
    // a space.
    w.row(sparse_row(16, {{0, 5u}, {7, "of the Bear"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    return *quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
}

// Quivers (11, 2) show their contents' count; ordinary bags (1, 0) do not.
quarnel_formats::itemsubclass::ItemSubClassCatalog sub_classes() {
    DbcWriter subs(28);
    // Columns 0 and 1 are the class and subclass the templates below use, and 0x4 in column 5 is
    // what makes the contents count.
    subs.row(sparse_row(28, {{0, 11u}, {1, 2u}, {2, -1}, {3, -1}, {5, 0x4u}, {10, "Quiver"}}));
    subs.row(sparse_row(28, {{0, 1u}, {1, 0u}, {2, -1}, {3, -1}, {5, 0u}, {10, "Bag"}}));
    // Has no rows, but the loader is given both tables.
    DbcWriter masks(11);
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("ItemSubClass.dbc"), subs.bytes()}, {dbc_path("ItemSubClassMask.dbc"), masks.bytes()}});
    return *quarnel_formats::itemsubclass::load_item_sub_classes(chain.chain());
}

// Holds the items, templates and catalogs for every test here. The catalogs are plain members
// because the view takes pointers to them, and any of them can be withheld by passing null.
struct SlotWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    quarnel_formats::item_visuals::EnchantCatalog enchants = enchantments();
    quarnel_formats::items::ItemDisplayCatalog icons = displays();
    quarnel_formats::item_random_properties::RandomPropertyCatalog properties = suffixes();
    quarnel_formats::itemsubclass::ItemSubClassCatalog subs = sub_classes();
    // Read once and handed to every view, so remaining times are exact however long a test runs.
    items::TimerClock::time_point now = items::TimerClock::now();

    SlotWorld() {
        // Must come first: the lines below dereference the item and name resources it sets up.
        init_feed_resources(w, {});
        w.insert_resource(qnet::NetCommands{channel.first});
        auto& templates = *w.res_mut<items::Items>();
        // Inventory type 13 is what later gives the equip slots 16 and 17, and quality 3 the
        // link's colour.
        items::ItemInfo sword = info("Runed Blade", 3, 2, 7, 13);
        sword.display_info_id = kSwordDisplay;
        templates.insert_template(kSwordEntry, sword);
        templates.insert_template(kQuiverEntry, info("Light Quiver", 1, 11, 2, 18));
        templates.insert_template(kBagEntry, info("Linen Bag", 1, 1, 0, 18));
        templates.insert_template(kArrowEntry, info("Rough Arrow", 1, 6, 2, 24));
        w.res_mut<names::NameCache>()->insert_player(kCrafter, "Smith", std::nullopt);

        // The sword: durability 0 of 60, suffix 5, crafted, a named enchantment, a negative one, a
        // hidden one and a temporary one with 90.7 s left.
        add_item(w, kSword,
                 item_fields(kSwordEntry, 0)
                     .guid(10, kCrafter)
                     .set(21, 0)
                     .set(22, 1234)
                     .set(22 + 3, 56)
                     .set(24 + 3, 40)
                     .set(22 + 6, uint32_t(-1234))
                     .set(22 + 9, 77)
                     .set(44, 5)
                     .set(46, 0)
                     .set(47, 60));
        // Enchantment slot n has its id at field 22 + 3n and its charges at 24 + 3n, so index 1 is
        // the one with id 56 and 40 charges. The item has to be added before its countdowns can be
        // found.
        timers(kSword).enchants[1] = now + 90700ms;
        // A quiver with stacks of 200 and 150, and an ordinary bag with one arrow stack.
        add_item(w, kArrows, item_fields(kArrowEntry, 200));
        add_item(w, kMoreArrows, item_fields(kArrowEntry, 150));
        // The stacks sit in slots 0 and 2 with a gap between them, so a count that stopped at the
        // first empty slot would give 200 instead of 350.
        add_item(w, kQuiver, item_fields(kQuiverEntry).set(2, 0x7).set(48, 4).guid(bag_slot_field(0), kArrows).guid(bag_slot_field(2), kMoreArrows), true);
        // A stack whose count field is 0, which the ammunition test expects to count as one round.
        add_item(w, kBagArrows, item_fields(kArrowEntry, 0));
        add_item(w, kBag, item_fields(kBagEntry).set(2, 0x7).set(48, 6).guid(bag_slot_field(5), kBagArrows), true);
        // Has durability, a count and an enchantment in its fields but no template, to show what a
        // view can tell from the fields alone.
        add_item(w, kUncached, item_fields(kUnknownEntry, 3).set(46, 5).set(47, 20).set(22, 1234));
    }
    // Works only for an item already added to the world, since neither the lookup nor the
    // component is checked.
    items::Countdowns& timers(uint64_t guid) {
        return *w.get_mut<items::Countdowns>(*w.res<qnet::GuidIndex>()->find(guid));
    }
    // Makes the view as a feed would, with everything taken from the world at this moment. Without
    // catalogs the four table pointers are null while templates and names remain.
    std::optional<InvSlotView> view(uint64_t guid, uint32_t slot_id, bool catalogs = true) {
        // Has to outlive the sources, which point into it.
        const ui_items::SelfView self = ui_items::SelfView::of(w);
        const SlotViewSources from{&*self.objects,
                                   w.res<items::Items>(),
                                   catalogs ? &icons : nullptr,
                                   catalogs ? &properties : nullptr,
                                   catalogs ? &enchants : nullptr,
                                   w.res_mut<qnet::NetCommands>(),
                                   w.res<pending_item_ops::PendingItemOps>(),
                                   w.res<names::NameCache>(),
                                   catalogs ? &subs : nullptr,
                                   now};
        return slot_view(from, false, guid, slot_id);
    }
    // Empties the channel while counting, so a second call sees only what was sent in between;
    // other commands are dropped.
    size_t item_queries() {
        size_t n = 0;
        while (auto c = channel.second.try_recv())
            if (c->get<qnet::ClientCommandKind::ItemQuery>()) ++n;
        return n;
    }
};

TEST(SlotViews, TheItemsFieldsTemplateAndCatalogsMakeItsView) {
    SlotWorld t;
    // The message is logged once per process, and an earlier test may already have used it up.
    quarnel_app::items::reset_enchant_log_latch();
    // Compared as a difference, because lines logged before this test count too.
    const size_t logged = quarnel_fixtures::log_lines_with("item enchant: ");
    const auto sword = t.view(kSword, 16);
    ASSERT_TRUE(sword);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), logged + 1) << "the run's first enchanted view";
    (void)t.view(kSword, 16);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), logged + 1) << "once in the run";
    EXPECT_EQ(sword->item_id, kSwordEntry);
    EXPECT_EQ(sword->count, 1u) << "a stack count of 0 is one item";
    EXPECT_EQ(sword->name, "Runed Blade of the Bear");
    // The numbers are the entry 25, a 0, the suffix 5 and another 0; the enchantment 1234 does not
    // appear in the link. The colour is that of quality 3.
    EXPECT_EQ(sword->link, "|cff0070dd|Hitem:25:0:5:0|h[Runed Blade of the Bear]|h|r");
    EXPECT_EQ(sword->texture, "Interface\\Icons\\INV_Sword_04");
    EXPECT_EQ(sword->creator, "Smith");
    EXPECT_EQ(sword->equip_slots, (std::vector<uint8_t>{16, 17}));
    // Holds even though the durability is 0 of 60.
    EXPECT_TRUE(sword->usable);
    EXPECT_EQ(sword->quality, 3u);
    EXPECT_TRUE(sword->has_durability);
    EXPECT_EQ(std::pair(sword->durability, sword->max_durability), std::pair(0u, 60u));
    EXPECT_FALSE(sword->is_container);
    EXPECT_FALSE(sword->locked);
    // Each entry is the slot, whether the id was negative, the name, the charges and the time
    // left. The 90700 ms are cut to whole seconds, giving 90000. Slot 3 holds enchantment 77 and
    // is left out, and slot 2 holds -1234 stored as 4294966062.
    EXPECT_EQ(sword->enchants, (std::vector<EnchantView>{{0, false, "Agility", 0, std::nullopt},
                                                         {1, false, "Sharpened", 40, 90000},
                                                         {2, true, "Agility", 0, std::nullopt}}))
        << "the hidden enchantment has no line; the negative id is named after its absolute value";

    // The temporary enchantment at 0.4 s left shows 0; once passed it has no time.
    t.timers(kSword).enchants[1] = t.now + 400ms;
    // A time of 0 and no time at all are different results: 400 ms is cut to 0 seconds but still
    // running, while 1 ms past the end leaves the value empty.
    EXPECT_EQ(t.view(kSword, 16)->enchants[1].remaining_ms, 0u);
    t.timers(kSword).enchants[1] = t.now - 1ms;
    EXPECT_EQ(t.view(kSword, 16)->enchants[1].remaining_ms, std::nullopt);

    // Without the catalogs: no icon, no suffix, no enchantment lines.
    const auto bare = t.view(kSword, 16, false);
    EXPECT_EQ(bare->name, "Runed Blade");
    EXPECT_FALSE(bare->texture);
    EXPECT_TRUE(bare->enchants.empty());
}

TEST(SlotViews, BagsCountTheirContentsOnlyWhenTheirSubClassShowsThem) {
    SlotWorld t;
    struct Case {
        const char* what;
        uint64_t guid;
        bool container;
        uint32_t contained;
    };
    // The ordinary bag does hold an arrow stack; its 0 comes from the missing flag, not from being
    // empty.
    const std::vector<Case> cases = {
        {"a quiver holding 200 and 150", kQuiver, true, 350},
        {"an ordinary bag", kBag, true, 0},
        {"a weapon", kSword, false, 0},
    };
    for (const Case& c : cases) {
        const auto v = t.view(c.guid, 64);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(v->is_container, c.container) << c.what;
        EXPECT_EQ(v->contained_count, c.contained) << c.what;
    }
    EXPECT_EQ(t.view(kQuiver, 64, false)->contained_count, 0u) << "without the sub-class table";
}

TEST(SlotViews, AnUncachedTemplateIsAskedOnceAndAMissingObjectHasNoView) {
    SlotWorld t;
    (void)t.item_queries();
    // The first view sends the query and the second must not repeat it, hence one query after
    // both.
    const auto v = t.view(kUncached, 1);
    ASSERT_TRUE(v);
    // The entry and count come from the item's fields; quality 0 is what remains without a
    // template.
    EXPECT_EQ(std::tuple(v->item_id, v->count, v->quality), std::tuple(kUnknownEntry, 3u, 0u));
    EXPECT_TRUE(v->has_durability);
    // The enchantment needs only the fields and the catalog, so it is named even though the item
    // is not.
    EXPECT_EQ(v->enchants.size(), 1u);
    EXPECT_FALSE(v->name);
    EXPECT_FALSE(v->link);
    EXPECT_TRUE(v->equip_slots.empty());
    EXPECT_FALSE(v->usable);
    (void)t.view(kUncached, 1);
    EXPECT_EQ(t.item_queries(), 1u);

    EXPECT_FALSE(t.view(kMissing, 1)) << "no object yet";
    // The object now exists but has only field 2, so there is no entry to build a view from.
    add_item(t.w, kMissing, Fields{}.set(2, 0x3));
    EXPECT_FALSE(t.view(kMissing, 1)) << "no entry field";
}

TEST(SlotViews, AnOperationInFlightLocksOnlyTheSlotItAddresses) {
    SlotWorld t;
    // The operation names container, slot and guid. Viewing the same sword as slot 17 stays
    // unlocked, so the guid alone must not be enough to lock.
    t.w.res_mut<pending_item_ops::PendingItemOps>()->add({{kInventoryContainer, 16, kSword, 1}});
    EXPECT_TRUE(t.view(kSword, 16)->locked);
    EXPECT_FALSE(t.view(kSword, 17)->locked);
    t.w.res_mut<pending_item_ops::PendingItemOps>()->ops.clear();
    EXPECT_FALSE(t.view(kSword, 16)->locked);
}

TEST(SlotViews, QualityColoursOfTheLinks) {
    SlotWorld t;
    const std::vector<std::pair<uint32_t, std::string>> colours = {
        {0, "ff9d9d9d"}, {1, "ffffffff"}, {2, "ff1eff00"}, {3, "ff0070dd"},
        {4, "ffa335ee"}, {5, "ffff8000"}, {6, "ffe6cc80"}, {7, "ffffffff"}};
    for (const auto& [quality, colour] : colours) {
        // Inserting under the same entry replaces the template, so each round sees its own
        // quality.
        t.w.res_mut<items::Items>()->insert_template(kSwordEntry, info("Runed Blade", quality, 2, 7, 13));
        // Without catalogs the name has no suffix, but the link still carries 5, which comes from
        // the item's field 44.
        EXPECT_EQ(t.view(kSword, 16, false)->link, "|c" + colour + "|Hitem:25:0:5:0|h[Runed Blade]|h|r") << quality;
    }
}

TEST(SlotViews, TheAmmunitionSlotCountsTheRoundsInTheBackpackAndTheBags) {
    SlotWorld t;
    // Passes only the templates and icons besides the objects and the command sender; the
    // ammunition view has to do without the other catalogs, names and pending operations.
    const auto ammo = [&](const Fields& player) {
        const auto fields = player.build();
        const ui_items::SelfView self = ui_items::SelfView::of(t.w);
        const SlotViewSources from{&*self.objects, t.w.res<items::Items>(), &t.icons, nullptr, nullptr,
                                   t.w.res_mut<qnet::NetCommands>(), nullptr, nullptr, nullptr, t.now};
        return ammo_view(fields, from);
    };
    // Field 1223 holds the entry of the chosen ammunition, and 0 there means no view at all.
    EXPECT_FALSE(ammo(Fields{}.set(1223, 0))) << "no ammunition id";
    // The backpack holds 200; the quiver (bag slot 19) 350 more; the ordinary bag (slot 20) one
    // stack without a count.
    const Fields player =
        Fields{}.set(1223, kArrowEntry).guid(pack_field(0), kArrows).guid(inv_field(19), kQuiver).guid(inv_field(20), kBag);
    const auto v = ammo(player);
    ASSERT_TRUE(v);
    // The ordinary bag's stack counts here although its subclass hides its contents: that flag
    // only affects the bag's own view. The sum is 551, with kArrows placed in both the backpack
    // and the quiver and so counted twice.
    EXPECT_EQ(v->count, 200u + 350u + 1u);
    EXPECT_EQ(v->item_id, kArrowEntry);
    EXPECT_EQ(v->name, "Rough Arrow");
    EXPECT_EQ(v->link, "|cffffffff|Hitem:2512:0:0:0|h[Rough Arrow]|h|r");
    EXPECT_FALSE(v->has_durability);
    EXPECT_TRUE(v->enchants.empty());
    // Unlike an id of 0, ammunition that is chosen but not carried still has a view, with a count
    // of 0.
    EXPECT_EQ(ammo(Fields{}.set(1223, kArrowEntry))->count, 0u) << "none carried";
}

}  // namespace
}  // namespace slot_views_test
}  // namespace quarnel_app::ui_char
