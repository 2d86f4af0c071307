// Items picked for a waiting spell: the position resolved to the item, the item requirements of an
// enchanting spell, the confirmations asked before enchanting binds an item or replaces its
// enchantment and what accepting or leaving them does; and the interface's view of the spell cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace spell_targeting_item_test {
namespace {

namespace qnet = quarnel_app::net;
namespace tg = quarnel_app::spell::targeting;
using CK = qnet::ClientCommandKind;
using quarnel_app::UiEnchantConfirm;
using quarnel_app::UiEventArg;
using quarnel_app::UiItemPick;

// The same GUID goes into the SelfGuid resource and onto the player entity, whose fields link()
// fills with the carried items.
constexpr uint64_t kMe = 7;
constexpr uint64_t kSword = 0x4000000000000001ull;  // backpack slot 1 (interface position 0, 1)
constexpr uint64_t kRing = 0x4000000000000002ull;   // backpack slot 2, no template cached
constexpr uint64_t kBag = 0x4000000000000003ull;    // the first worn bag
constexpr uint64_t kShirt = 0x4000000000000004ull;  // that bag's slot 2 (interface position 1, 2)
// The fixture stores a template for the sword's and the shirt's entries but none for the ring's,
// so the cases that pick the ring show what happens while an item's requirements are unknown.
constexpr uint32_t kSwordEntry = 100, kRingEntry = 101, kShirtEntry = 102;

// Spells: a plain item spell, a temporary sharpening of swords, a binding permanent weapon
// enchant, a chest armour kit, and an enchant the catalog does not know.
constexpr uint32_t kPlain = 13262, kSharpen = 2828, kCrusader = 20034, kArmorKit = 2831, kStrange = 9999;
// Each id has a row in enchantments(). The first three are applied by spells of the fixture;
// kOldEdge and kFiery are only written onto the sword, as the enchantment it already carries.
constexpr uint32_t kEdge = 1001, kHoly = 1002, kPlating = 1003, kOldEdge = 1004, kFiery = 1005;

// Compared by value, arguments included, so a list of events checks the order, the names and the
// enchantment names shown in a question at once.
struct Event {
    std::string name;
    std::vector<UiEventArg> args;
    bool operator==(const Event&) const = default;
};

// Plays the interface on both sides: the test fills the queues that the systems take from, and the
// setters and events leave behind what the systems told it. The test and InstalledHost share one
// instance, so the test can read and refill it between calls.
struct PickHost final : quarnel_app_test::QuietScriptHost {
    void fire_event(std::string_view name) override { events.push_back({std::string(name), {}}); }
    void fire_event_with(std::string_view name, std::vector<UiEventArg> args) override {
        events.push_back({std::string(name), std::move(args)});
    }
    // The exchange empties the queue as it hands it over, so one queued pick is seen by one call
    // only, and an empty queue afterwards proves that it was taken.
    std::vector<UiItemPick> take_item_picks() override { return std::exchange(picks, {}); }
    std::vector<UiEnchantConfirm> take_enchant_confirms() override { return std::exchange(confirms, {}); }
    void set_spell_targeting(bool w) override { waiting = w; }
    void set_item_pick_armed(bool a) override { item_armed = a; }
    // The feed reads its candidate units from here. The list may name a GUID that has no entity,
    // as kGone does below.
    std::vector<uint64_t> held_unit_guids() const override { return held; }
    void set_spell_targetable_units(std::vector<uint64_t> g) override { targetable = std::move(g); }

    std::vector<Event> events;
    std::vector<UiItemPick> picks;
    std::vector<UiEnchantConfirm> confirms;
    bool waiting = false, item_armed = false;
    std::vector<uint64_t> held, targetable;
};

// One sent cast: the kind, the spell (the slot for an item use) and the item it was cast at.
struct Cast {
    // No default here: a Cast is always made from a command that was really received, while the
    // other two fields stay 0 for a kind that sent() does not unpack.
    CK kind;
    uint32_t spell = 0;
    uint64_t item = 0;
    bool operator==(const Cast&) const = default;
};

// Builds the enchantment table in memory and runs it through the real loader. Of the 24 columns
// only the id (0), the name (13) and the flags (23) are filled; bit 0x1 of the flags makes the
// enchantment bind its item, which here only kHoly does.
quarnel_formats::item_visuals::EnchantCatalog enchantments() {
    using quarnel_fixtures::sparse_row;
    quarnel_fixtures::DbcWriter w(24);
    w.row(sparse_row(24, {{0, kEdge}, {13, "Sharpened"}}));
    w.row(sparse_row(24, {{0, kHoly}, {13, "Crusader"}, {23, 0x1u}}));  // binds the item
    w.row(sparse_row(24, {{0, kPlating}, {13, "Armor +24"}}));
    w.row(sparse_row(24, {{0, kOldEdge}, {13, "Old Edge"}}));
    w.row(sparse_row(24, {{0, kFiery}, {13, "Fiery"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    return *quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
}

// A world holding what the pick system reads: the host, the player's item fields, the item
// templates, the spells and the enchantments. SpellTargeting is left out, so each test puts in the
// wait it needs before calling waiting().
struct Picks {
    engine::World w;
    // The systems send through the copy of the sender in NetCommands; the receiver stays here,
    // where sent() drains it.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    std::shared_ptr<PickHost> host = std::make_shared<PickHost>();
    engine::Entity player;

    Picks() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(quarnel_app::ui_action::CastErrors{});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<tg::EnchantConfirmItem>();
        // The number beside the host marks which installation it is. Installing the same host
        // again under 2 is how the feed test plays a reload.
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        w.insert_resource(quarnel_app::entities::Enchants{enchantments()});

        // The player carries the sword and the ring in the backpack and a bag holding the shirt.
        player = spawn(kMe, {{2, 0x19}, {22, 100}, {28, 100}});
        w.insert(player, qnet::SelfPlayer{});
        // Each slot takes two fields, the low and the high half of a GUID. The slots start at 486,
        // so 532 is slot (532 - 486) / 2 = 23, the first of the backpack, 534 is the next one, and
        // 486 + 2 * 19 = 524 is the first worn bag. link() writes to the player, so the player
        // must be spawned first.
        link(532, kSword);
        link(534, kRing);
        link(486 + 2 * 19, kBag);
        spawn(kSword, {{2, 0x3}, {3, kSwordEntry}});
        spawn(kRing, {{2, 0x3}, {3, kRingEntry}});
        // The shirt's GUID is split over fields 52 and 53, low half first. These belong to the
        // bag's second slot, so the first pair, 50 and 51, stays unset and the shirt is found at
        // position {1, 2}.
        spawn(kBag, {{2, 0x7}, {48, 4}, {52, uint32_t(kShirt)}, {53, uint32_t(kShirt >> 32)}});
        spawn(kShirt, {{2, 0x3}, {3, kShirtEntry}});

        quarnel_app::items::Items items;
        quarnel_app::items::ItemInfo sword;
        // The sword meets kSharpen, which wants class 2 with subclass bit 7, and kCrusader, which
        // wants class 2. Its inventory type 13 is not in the mask of kArmorKit, which holds only
        // bit 5, so that spell refuses it.
        sword.class_ = 2;
        sword.subclass = 7;
        sword.inventory_type = 13;
        items.insert_template(kSwordEntry, sword);
        quarnel_app::items::ItemInfo shirt;
        shirt.class_ = 4;
        shirt.inventory_type = 4;
        items.insert_template(kShirtEntry, shirt);
        w.insert_resource(std::move(items));

        quarnel_formats::spells::Displays d;
        // Stores a spell with one effect and returns the stored row, so that a caller can add item
        // requirements to it. The reference is used up before the next spell is inserted and so
        // does not rely on rows keeping their address.
        const auto spell = [&](uint32_t id, uint32_t effect, uint32_t enchant) -> quarnel_formats::spells::SpellDisplay& {
            quarnel_formats::spells::SpellDisplay s;
            s.id = id;
            // The same item bit that the tests put into the mask of SpellTargeting.
            s.target_flags = 0x10;
            // All bits set stands for no required class. kArmorKit keeps it and restricts by
            // inventory type alone.
            s.equipped_item_class = uint32_t(-1);
            s.effect_kinds[0] = effect;
            s.effect_misc_values[0] = int32_t(enchant);
            d.insert(id, s);
            return *d.get(id);
        };
        spell(kPlain, 0, 0);
        // Effect 54 is the temporary enchant and 53 the permanent one. The effect decides which of
        // the item's enchantment slots the replacement question looks at.
        auto& sharpen = spell(kSharpen, 54, kEdge);
        sharpen.equipped_item_class = 2;
        sharpen.equipped_item_subclass_mask = 1u << 7;
        spell(kCrusader, 53, kHoly).equipped_item_class = 2;
        spell(kArmorKit, 53, kPlating).equipped_inventory_type_mask = 1u << 5;
        // No row of enchantments() has the id 4242, so neither a name nor a bind flag can be found
        // for this spell.
        spell(kStrange, 53, 4242);
        w.insert_resource(quarnel_app::ui_action::Spells{
            quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    }
    // Also enters the entity in GuidIndex, the map from a GUID to its entity. An item that is
    // linked in a slot but missing there could not be followed to its fields.
    engine::Entity spawn(uint64_t guid, std::vector<std::pair<uint16_t, uint32_t>> fields) {
        const engine::Entity e = w.spawn(qnet::Guid{guid}, engine::Transform{},
                                         qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // Writes a GUID as two 32-bit fields, low half first: kSword at 532 gives 0x00000001 in 532
    // and 0x40000000 in 533.
    void link(uint16_t field, uint64_t guid) {
        auto& f = w.get_mut<qnet::ObjectStore>(player)->fields;
        f.insert(field, uint32_t(guid));
        f.insert(uint16_t(field + 1), uint32_t(guid >> 32));
    }
    // Changes an item that is already spawned; the GUID must be in GuidIndex, since the result of
    // the lookup is dereferenced. The cases use field 21 for the soulbound flag, 22 for the
    // permanent enchantment and 22 + 3 for the temporary one.
    void set_item_field(uint64_t guid, uint16_t field, uint32_t value) {
        w.get_mut<qnet::ObjectStore>(*w.res<qnet::GuidIndex>()->find(guid))->fields.insert(field, value);
    }
    bool waiting() const { return w.res<tg::SpellTargeting>()->waiting(); }
    // Empties the channel, so a second call returns only what was sent since. A command of an
    // unexpected kind still yields an entry, and so it fails the comparison instead of vanishing.
    std::vector<Cast> sent() {
        std::vector<Cast> out;
        while (auto c = channel.second.try_recv()) {
            Cast cast{c->kind()};
            if (const auto* a = c->get<CK::CastSpellItem>()) cast = {CK::CastSpellItem, std::get<0>(*a), std::get<1>(*a)};
            if (const auto* a = c->get<CK::UseItem>()) {
                cast.spell = std::get<1>(*a);
                // An item use can carry other kinds of target. Unless it is an item, the GUID
                // stays 0 and does not match a case that expects one.
                if (const auto* t = std::get_if<quarnel_protocol::messages::items::ItemTarget>(&std::get<3>(*a)))
                    cast.item = t->guid;
            }
            out.push_back(cast);
        }
        return out;
    }
    // Returns the reasons of all failures recorded so far without removing them.
    std::vector<uint8_t> errors() const {
        std::vector<uint8_t> out;
        for (const auto& f : w.res<quarnel_app::ui_action::CastErrors>()->failures) out.push_back(f.reason);
        return out;
    }
};

// One frame: what the interface queued before the pick system runs.
struct Frame {
    std::vector<UiItemPick> picks;
    std::vector<UiEnchantConfirm> confirms;
};

struct PickCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. It runs after the wait is set up, so it may change the wait as well as the items.
    void (*setup)(Picks&);
    uint32_t spell;
    std::vector<Frame> frames;
    // Gathered over all frames of the case, in the order they were fired.
    std::vector<Event> events;
    std::vector<Cast> sent;
    std::vector<uint8_t> errors;
    bool still_waiting;
};

constexpr auto kBind = UiEnchantConfirm::Bind;
constexpr auto kReplace = UiEnchantConfirm::Replace;
void no_setup(Picks&) {}

// The binding question comes before the replacing one, and the cast only after both. With kFiery
// on the sword, kCrusader fires BIND_ENCHANT in frame 1, REPLACE_ENCHANT with the old and the new
// name in frame 2 once the bind is accepted, and casts in frame 3. The ring has no template, so
// kCrusader is cast at it at once, with no question. The item use carries slot 30, which Cast
// keeps where a spell cast has its spell id.
const PickCase kPickCases[] = {
    {"a plain item spell is cast at the backpack item", no_setup, kPlain, {{{{0, 1}}, {}}}, {},
     {{CK::CastSpellItem, kPlain, kSword}}, {}, false},
    {"a pick in a bag", no_setup, kPlain, {{{{1, 2}}, {}}}, {}, {{CK::CastSpellItem, kPlain, kShirt}}, {}, false},
    {"a slot past 256 addresses the first slot", no_setup, kPlain, {{{{0, 300}}, {}}}, {},
     {{CK::CastSpellItem, kPlain, kSword}}, {}, false},
    {"an empty slot keeps the cursor up", no_setup, kPlain, {{{{0, 9}, {3, 1}}, {}}}, {}, {}, {}, true},
    {"only the first of two picks is cast", no_setup, kPlain, {{{{0, 2}, {0, 1}}, {}}}, {},
     {{CK::CastSpellItem, kPlain, kRing}}, {}, false},
    {"an item the enchant does not fit is refused and the cursor stays", no_setup, kArmorKit, {{{{0, 1}}, {}}}, {}, {},
     {0x0a}, true},
    {"an item whose template is not cached is cast ungated", no_setup, kArmorKit, {{{{0, 2}}, {}}}, {},
     {{CK::CastSpellItem, kArmorKit, kRing}}, {}, false},
    {"a binding enchant asks first", no_setup, kCrusader, {{{{0, 1}}, {}}}, {{"BIND_ENCHANT", {}}}, {}, {}, true},
    {"the accepted bind casts", no_setup, kCrusader, {{{{0, 1}}, {}}, {{}, {kBind}}}, {{"BIND_ENCHANT", {}}},
     {{CK::CastSpellItem, kCrusader, kSword}}, {}, false},
    {"a bind left unanswered keeps the spell waiting for another pick", no_setup, kCrusader,
     {{{{0, 1}}, {}}, {}, {{{0, 2}}, {}}}, {{"BIND_ENCHANT", {}}}, {{CK::CastSpellItem, kCrusader, kRing}}, {}, false},
    {"a soulbound item is not asked about binding", [](Picks& p) { p.set_item_field(kSword, 21, 0x1); }, kCrusader,
     {{{{0, 1}}, {}}}, {}, {{CK::CastSpellItem, kCrusader, kSword}}, {}, false},
    {"replacing an enchantment asks with both names, and the accept casts",
     [](Picks& p) { p.set_item_field(kSword, 22 + 3, kOldEdge); }, kSharpen, {{{{0, 1}}, {}}, {{}, {kReplace}}},
     {{"REPLACE_ENCHANT", {std::string("Old Edge"), std::string("Sharpened")}}},
     {{CK::CastSpellItem, kSharpen, kSword}}, {}, false},
    {"a temporary enchant does not ask about the permanent slot",
     [](Picks& p) { p.set_item_field(kSword, 22, kFiery); }, kSharpen, {{{{0, 1}}, {}}}, {},
     {{CK::CastSpellItem, kSharpen, kSword}}, {}, false},
    {"a bind confirmed, then the replacement confirmed",
     [](Picks& p) { p.set_item_field(kSword, 22, kFiery); }, kCrusader,
     {{{{0, 1}}, {}}, {{}, {kBind}}, {{}, {kReplace}}},
     {{"BIND_ENCHANT", {}}, {"REPLACE_ENCHANT", {std::string("Fiery"), std::string("Crusader")}}},
     {{CK::CastSpellItem, kCrusader, kSword}}, {}, false},
    {"a confirmation with nothing asked does nothing", no_setup, kCrusader, {{{}, {kReplace, kBind}}}, {}, {}, {}, true},
    {"an enchantment the catalog does not know is cast without asking",
     [](Picks& p) { p.set_item_field(kSword, 22, kFiery); }, kStrange, {{{{0, 1}}, {}}}, {},
     {{CK::CastSpellItem, kStrange, kSword}}, {}, false},
    {"a spell from an item use is cast as that item's use at the picked item",
     [](Picks& p) { p.w.res_mut<tg::SpellTargeting>()->item = tg::ItemCast{std::nullopt, 5, 255, 30, 0}; }, kPlain,
     {{{{0, 1}}, {}}}, {}, {{CK::UseItem, 30, kSword}}, {}, false},
};

TEST(SpellItemPicks, EachPickAndConfirmationEndsAsItsCase) {
    for (const PickCase& c : kPickCases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so no open question, event or unread command passes from
        // one case to the next.
        Picks p;
        // Must come before setup, because the item use case writes its ItemCast into this
        // resource.
        p.w.insert_resource(tg::SpellTargeting{std::nullopt, c.spell, 0x0010});
        c.setup(p);
        for (const Frame& f : c.frames) {
            // Replaces whatever the queue held, so a frame with empty lists is one in which the
            // player did nothing.
            p.host->picks = f.picks;
            p.host->confirms = f.confirms;
            tg::commit_item_cast_on_pick(p.w);
        }
        EXPECT_EQ(p.host->events, c.events);
        EXPECT_EQ(p.sent(), c.sent);
        EXPECT_EQ(p.errors(), c.errors);
        EXPECT_EQ(p.waiting(), c.still_waiting);
    }
}

// Picks are taken from the host even when they lead to nothing. If they stayed queued, a click on
// an item made earlier would be cast at as soon as a spell began to wait.
TEST(SpellItemPicks, PicksWaitForASpellThatTakesItems) {
    Picks p;
    p.host->picks = {{0, 1}};
    // SpellTargeting does not exist in the world yet, so this call also covers the missing
    // resource.
    tg::commit_item_cast_on_pick(p.w);
    p.w.insert_resource(tg::SpellTargeting{std::nullopt, kPlain, 0x0002});
    p.host->picks = {{0, 1}};
    tg::commit_item_cast_on_pick(p.w);
    EXPECT_TRUE(p.sent().empty()) << "no spell waits, then one waiting for a unit";
    EXPECT_TRUE(p.host->picks.empty()) << "the picks were taken all the same";
}

// The feed runs every frame but fires its event only when the wait differs from what it last told
// the interface. The events are never cleared, so the expected counts add up from step to step: 0,
// 1, 2, 3, 4.
TEST(SpellItemPicks, TheFeedTellsTheWaitTheItemPickAndTheTargetableUnits) {
    Picks p;
    constexpr uint64_t kNear = 0xF130000000000011ull, kFar = 0xF130000000000012ull, kGone = 0xF130000000000013ull;
    // Stands at the origin like the player, well inside the 30 yards; kFar is moved to 50, and
    // kGone is held by the interface but never spawned.
    p.spawn(kNear, {{2, 0x9}, {22, 50}, {28, 100}});
    const engine::Entity far = p.spawn(kFar, {{2, 0x9}, {22, 50}, {28, 100}});
    p.w.get_mut<engine::Transform>(far)->translation = {50, 0, 0};
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay heal;
    heal.id = kPlain;
    heal.range_id = 4;
    d.insert(kPlain, heal);
    quarnel_formats::spells::ranges::SpellRangeCatalog ranges;
    ranges.insert(4, {0.0f, 30.0f, 0});
    // Replaces the fixture's spells. kSharpen has no row in this catalog, so when it waits below,
    // the item pick is armed from the mask alone.
    p.w.insert_resource(quarnel_app::ui_action::Spells{
        .catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), .ranges = std::move(ranges)});
    p.host->held = {kNear, kFar, kGone};
    // A default SpellTargeting exists but waits for nothing, which matches the interface's initial
    // state.
    p.w.init_resource<tg::SpellTargeting>();
    const auto changes = [&] {
        size_t n = 0;
        for (const Event& e : p.host->events) n += e.name == "CURRENT_SPELL_CAST_CHANGED";
        return n;
    };

    tg::feed_targeting_to_vm(p.w);
    EXPECT_EQ(changes(), 0u) << "nothing waits, as the interface already knows";
    EXPECT_FALSE(p.host->waiting);
    EXPECT_TRUE(p.host->targetable.empty());

    *p.w.res_mut<tg::SpellTargeting>() = tg::SpellTargeting{std::nullopt, kPlain, 0x0002};
    tg::feed_targeting_to_vm(p.w);
    // The second call sees the same wait and must stay silent.
    tg::feed_targeting_to_vm(p.w);
    EXPECT_EQ(changes(), 1u) << "once when the wait starts";
    EXPECT_TRUE(p.host->waiting);
    EXPECT_FALSE(p.host->item_armed);
    EXPECT_EQ(p.host->targetable, std::vector<uint64_t>{kNear}) << "the far unit is out of range, the gone one unknown";

    *p.w.res_mut<tg::SpellTargeting>() = tg::SpellTargeting{std::nullopt, kSharpen, 0x0010};
    tg::feed_targeting_to_vm(p.w);
    // Spell and mask both differ from the last wait, though a spell was waiting all along: going
    // from one wait to another counts as a change.
    EXPECT_EQ(changes(), 2u) << "once when the spell changes";
    EXPECT_TRUE(p.host->item_armed);
    EXPECT_TRUE(p.host->targetable.empty()) << "an item spell takes no unit";

    // A reloaded interface hears the waiting spell again.
    p.w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(p.host, 2));
    // The wait is untouched and the host is the same object; only the installation number differs,
    // and that alone makes the feed tell it again.
    tg::feed_targeting_to_vm(p.w);
    EXPECT_EQ(changes(), 3u);

    p.w.res_mut<tg::SpellTargeting>()->clear();
    tg::feed_targeting_to_vm(p.w);
    // Again a repeated call, now after the end: an ended wait is reported once too.
    tg::feed_targeting_to_vm(p.w);
    EXPECT_EQ(changes(), 4u) << "once when it ends";
    EXPECT_FALSE(p.host->waiting);
    EXPECT_FALSE(p.host->item_armed);
}

}  // namespace
}  // namespace spell_targeting_item_test
