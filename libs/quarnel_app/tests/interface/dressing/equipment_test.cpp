// Equipment resolution run as a system over update fields: the guild emblem and the tabard design
// on the worn set, the runs that re-resolve every unit and the idle ones that do not, the corpses'
// skip rule, and the arrow nocked on a drawn bow. Also the AnimationData start-up load and the
// animation driver's call of the sheathing ceremony.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/equipment.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_guild/plugin.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/game/ui_tabard/design.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace interface_dressing_equipment_test_file {

namespace {

namespace dr = quarnel_app::dressing;
namespace ca = quarnel_app::creature_anim;
namespace ent = quarnel_app::entities;
namespace net = quarnel_app::net;
namespace guild = quarnel_app::ui_guild;
using net::ClientCommand;
using net::ClientCommandKind;
using net::EntityKind;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using Emblem = quarnel_formats::characters::sections::GuildEmblem;

// The guild id sits at 191 on a player and at 34 on a corpse, so fields built for one kind cannot
// be reused for the other.
constexpr uint16_t kGuildField = 191, kCorpseGuildField = 34, kCorpseFlagsField = 35, kSheathField = 164;
// Each slot takes twelve fields starting at 260, and the entry is the first of its twelve: slot 4
// gives 308, slot 17 gives 464.
constexpr uint16_t visible_entry(uint8_t slot) { return uint16_t(260 + 12 * slot); }

quarnel_protocol::messages::guild::GuildQueryResponse answer(uint32_t id, std::array<uint32_t, 5> emblem,
                                                             std::string name = "Wardens") {
    // The array follows the member order of Emblem, so {1, 2, 3, 4, 5} here compares equal to
    // Emblem{1, 2, 3, 4, 5} in the checks. Index 3 is the border colour, which one case leaves
    // unset with 0xFFFFFFFF.
    quarnel_protocol::messages::guild::GuildQueryResponse r;
    r.id = id;
    r.name = std::move(name);
    r.emblem_style = emblem[0];
    r.emblem_color = emblem[1];
    r.border_style = emblem[2];
    r.border_color = emblem[3];
    r.background_color = emblem[4];
    return r;
}

// The two resolution systems registered in a world with the item caches, commands recorded.
struct EquipWorld {
    engine::World w;
    // The sender goes into the world as NetCommands while the receiver stays here, so whatever the
    // systems send can be read back by the test.
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> channel =
        engine::unbounded<ClientCommand>();
    // These initialisers call into w, so w has to stay declared above them.
    engine::SystemId resolve = w.register_system("resolve", &dr::resolve_equipment);
    engine::SystemId corpses = w.register_system("corpses", &dr::resolve_corpse_equipment);

    EquipWorld() {
        // GuildState is left out on purpose of this list: tests that need it insert it themselves,
        // and the forced-run test counts its first appearance as a change.
        w.insert_resource(ent::ItemDisplays{});
        w.insert_resource(engine::AssetServer{});
        w.insert_resource(quarnel_app::items::Items{});
        w.insert_resource(net::NetCommands{channel.first});
    }
    // The entity gets no Guid component; a test that needs one adds it after the spawn. The fields
    // are moved into the store, so later changes must go through ObjectStore and not through the
    // test's own copy.
    engine::Entity spawn(EntityKind kind, ObjectFields fields) {
        return w.spawn(net::NetEntity{kind, 1, 1.0f}, net::ObjectStore{std::move(fields)});
    }
    // A failed ASSERT returns from this helper only, so the calling test still goes on to its next
    // line.
    void run() { ASSERT_TRUE(w.run_system(resolve)); }
    void run_corpses() { ASSERT_TRUE(w.run_system(corpses)); }
    // Reading drains the channel, so each call reports only what was sent since the previous one.
    // That is what lets a later empty result mean "not asked again".
    std::vector<ClientCommandKind> sent() {
        std::vector<ClientCommandKind> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
    // Null when the entity has no Equipment, which the forced-run test relies on to tell a skipped
    // run from a real one.
    const dr::Equipment* equipment(engine::Entity e) { return w.get<dr::Equipment>(e); }
    // Dereferences without a check, so GuildState must have been inserted before this is called.
    guild::GuildState& guilds() { return *w.res_mut<guild::GuildState>(); }
};

// Guild id 0 stands for no guild and causes no query.
ObjectFields guild_member(uint32_t guild_id) {
    ObjectFields f;
    f.insert(36, 1);  // race 1
    f.insert(kGuildField, guild_id);
    return f;
}

// ---- the guild emblem --------------------------------------------------------------------------

TEST(DressEquipEmblem, ShownOnceTheGuildIsKnownAndItsDesignComplete) {
    EquipWorld f;
    f.w.insert_resource(guild::GuildState{});
    const auto a = f.spawn(EntityKind::Player, guild_member(7));
    const auto b = f.spawn(EntityKind::Player, guild_member(7));
    const auto loner = f.spawn(EntityKind::Player, guild_member(0));
    f.run();
    // Two members of one unknown guild ask once; no guild asks nothing.
    EXPECT_EQ(f.sent(), std::vector{ClientCommandKind::GuildQuery});
    // All three already have Equipment after the first run; only the emblem is held back while the
    // query is open.
    for (auto e : {a, b, loner}) EXPECT_FALSE(f.equipment(e)->worn.emblem);

    struct Step {
        std::string label;
        quarnel_protocol::messages::guild::GuildQueryResponse answer;
        std::optional<Emblem> emblem;
    };
    const std::vector<Step> steps = {
        {"an answer without a name is no guild", answer(7, {1, 2, 3, 4, 5}, ""), std::nullopt},
        {"an unset border colour is no design", answer(7, {1, 2, 3, 0xFFFFFFFF, 5}), std::nullopt},
        {"a complete design", answer(7, {1, 2, 3, 4, 5}), Emblem{1, 2, 3, 4, 5}},
    };
    // The steps share one world, so each answer for guild 7 replaces the one before. The nameless
    // answer counts as an answer too: it yields no emblem, yet no second query goes out.
    for (const auto& s : steps) {
        f.guilds().apply_query_response(s.answer);
        f.run();  // no field changed: the guild revision re-resolves the members
        EXPECT_EQ(f.equipment(a)->worn.emblem, s.emblem) << s.label;
        EXPECT_EQ(f.equipment(b)->worn.emblem, s.emblem) << s.label;
        EXPECT_TRUE(f.sent().empty()) << s.label << ": an answered guild is not asked again";
    }
    // The emblem reaches the body texture's key.
    const dr::CharLook look{dr::CharLook::Composite{}, 1, 0, 0, 0, 0, 0};
    // Follows the emblem along the path to the skin: the resolved Equipment gives the worn set,
    // and its body, emblem and preview flag go into the key, where Emblem{1, 2, 3, 4, 5} appears
    // as the plain array.
    const auto worn = dr::resolve_worn_equip(*f.w.get<net::NetEntity>(a), f.equipment(a), nullptr);
    const auto key = dr::skin_key(look, worn.body, worn.emblem, worn.tabard_preview);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->emblem, (std::optional<std::array<uint32_t, 5>>{{1, 2, 3, 4, 5}}));
    // The later runs re-resolved this player as well, and guild 7's design must not leak to
    // someone without a guild.
    EXPECT_FALSE(f.equipment(loner)->worn.emblem);
}

TEST(DressEquipEmblem, TheTabardDesignShowsOnTheOwnTabardWhileItExists) {
    EquipWorld f;
    f.w.insert_resource(guild::GuildState{});
    // Answering before the first run means both players start out with the guild's emblem, so the
    // later differences come from the design alone.
    f.guilds().apply_query_response(answer(7, {1, 2, 3, 4, 5}));
    const auto self = f.spawn(EntityKind::Player, guild_member(7));
    const auto other = f.spawn(EntityKind::Player, guild_member(7));
    // The SelfPlayer mark is the only difference between the two players; they share guild, race
    // and fields.
    f.w.insert(self, net::SelfPlayer{});
    f.run();
    // No field and no guild data changes here, so the appearance of the resource must itself cause
    // the re-resolve.
    f.w.insert_resource(quarnel_app::ui_tabard::TabardDesign{Emblem{9, 8, 7, 6, 5}});
    f.run();
    EXPECT_EQ(f.equipment(self)->worn.emblem, (Emblem{9, 8, 7, 6, 5}));
    EXPECT_TRUE(f.equipment(self)->worn.tabard_preview);
    EXPECT_EQ(f.equipment(other)->worn.emblem, (Emblem{1, 2, 3, 4, 5}));
    // The preview flag is set per player: the other member keeps the stored guild emblem while the
    // design is open.
    EXPECT_FALSE(f.equipment(other)->worn.tabard_preview);
    // The designer closes: the guild's emblem is back.
    f.w.remove_resource<quarnel_app::ui_tabard::TabardDesign>();
    f.run();
    EXPECT_EQ(f.equipment(self)->worn.emblem, (Emblem{1, 2, 3, 4, 5}));
    EXPECT_FALSE(f.equipment(self)->worn.tabard_preview);
}

TEST(DressEquipEmblem, TheGuildPluginStoresAnswersUntilTheSessionEnds) {
    using quarnel_protocol::events::SessionEvent;
    using K = quarnel_protocol::events::SessionEventKind;
    engine::App app;
    app.add_plugin(guild::UiGuildPlugin{});
    engine::World& w = app.world();
    // The event is moved into the vector because a braced list would copy it. Dispatch runs the
    // handlers directly, so the state can be checked without an app update.
    auto deliver = [&](SessionEvent e) {
        std::vector<SessionEvent> v;
        v.push_back(std::move(e));
        net::handlers::dispatch(w, std::move(v));
    };
    deliver(SessionEvent(K::GuildQueryResponse, answer(7, {1, 2, 3, 4, 5})));
    ASSERT_TRUE(w.res<guild::GuildState>()->identity(7));
    EXPECT_EQ(w.res<guild::GuildState>()->identity_changes, 1u);
    // Ending the session drops the stored identity, so guild 7 counts as unknown again.
    deliver(SessionEvent(K::Disconnected));
    EXPECT_FALSE(w.res<guild::GuildState>()->identity(7));
}

// ---- forced and idle runs -----------------------------------------------------------------------

TEST(DressEquipForced, EverythingIsRedoneOnItemMovesRevisionsAndCatalogChangesOnly) {
    EquipWorld f;
    // The player is in no guild, and the steps below use item entry 555 and guild 3, which it has
    // nothing to do with. A redo therefore shows that the change re-resolves every unit, not just
    // the ones concerned.
    ObjectFields fields = guild_member(0);
    fields.insert(visible_entry(4), 100);  // a chest
    // The chest's template is known before the first run, so no answer for it is outstanding
    // during the steps.
    f.w.res_mut<quarnel_app::items::Items>()->insert_template(100, quarnel_protocol::messages::items::ItemInfo{});
    const auto p = f.spawn(EntityKind::Player, fields);
    f.run();
    ASSERT_TRUE(f.equipment(p));
    // A run that skips the unchanged player leaves its equipment taken away; a forced one puts it back.
    auto forced = [&] {
        // After an idle step the component is already gone and stays gone until the next forced
        // run, so this may remove nothing.
        f.w.remove<dr::Equipment>(p);
        f.run();
        return f.equipment(p) != nullptr;
    };
    // Spawned after the first run, so its arrival is still unseen when the steps begin. This is
    // why the first step has an empty change and yet expects a forced run.
    engine::Entity item = f.w.spawn(net::Guid{0x4000000000000001ull}, net::ObjectStore{},
                                    quarnel_app::items::ItemObject{}, quarnel_app::items::Countdowns{});
    struct Step {
        std::string label;
        std::function<void()> change;
        bool forced;
    };
    // The order matters, because every step starts from what the previous run has already seen. An
    // idle step after a change proves that the change is consumed by one run and does not force
    // the next one too.
    const std::vector<Step> steps = {
        {"an item arrives", [] {}, true},
        {"idle", [] {}, false},
        {"an item's timers change", [&] { f.w.get_mut<quarnel_app::items::Countdowns>(item)->lifetime.reset(); }, true},
        {"idle", [] {}, false},
        {"an item goes", [&] { f.w.despawn(item); }, true},
        {"idle, the removal told once", [] {}, false},
        {"a template answer", [&] { f.w.res_mut<quarnel_app::items::Items>()->insert_template(555, std::nullopt); }, true},
        {"idle", [] {}, false},
        {"the guild state appears", [&] { f.w.insert_resource(guild::GuildState{}); }, true},
        {"a guild answer", [&] { f.guilds().apply_query_response(answer(3, {0, 0, 0, 0, 0})); }, true},
        {"idle", [] {}, false},
        {"the creature models change", [&] { f.w.insert_resource(ent::Creatures{}); }, true},
        {"idle", [] {}, false},
        {"the first run of a new state", [&] { f.w.res_mut<dr::ResolveRevisions>()->ran = false; }, true},
        {"idle", [] {}, false},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(forced(), s.forced) << s.label;
    }
    // Two idle runs insert nothing.
    size_t inserts = 0;
    // One counter serves all five component types, so a single write to any of them fails the
    // check. The hooks are set only now, after the steps, whose forced runs do insert.
    auto count = [&](engine::World&, engine::Entity) { ++inserts; };
    f.w.hooks<dr::Equipment>().on_insert = count;
    f.w.hooks<dr::HeldItems>().on_insert = count;
    f.w.hooks<ca::Wielded>().on_insert = count;
    f.w.hooks<dr::DressKey>().on_insert = count;
    f.w.hooks<dr::ResolveKey>().on_insert = count;
    // The last idle step left the player without Equipment, so a run that wrongly redid it would
    // have to insert and would be counted.
    f.run();
    f.run();
    EXPECT_EQ(inserts, 0u);
}

TEST(DressEquipCorpse, RedoneWhenItsFieldsOrTheGuildsChangeOnly) {
    EquipWorld f;
    f.w.insert_resource(guild::GuildState{});
    ObjectFields fields;
    fields.insert(kCorpseGuildField, 7);
    fields.insert(kCorpseFlagsField, 0);
    // A corpse carries display ids directly in its fields: 1234 at index 17 comes out as body[1]
    // with no item template involved.
    fields.insert(13 + 4, 1234);  // the chest display
    const auto c = f.spawn(EntityKind::Corpse, fields);
    f.run_corpses();
    EXPECT_EQ(f.sent(), std::vector{ClientCommandKind::GuildQuery});
    EXPECT_EQ(f.equipment(c)->worn.body[1], 1234u);
    EXPECT_FALSE(f.equipment(c)->worn.emblem);
    // A corpse is always complete: an incomplete value shows whether the run redid it.
    auto redone = [&] {
        // The marker also wipes the worn set, so an emblem seen after a redo was built by that run
        // and is not left over. After an idle run the marker simply stays in place.
        f.w.insert(c, dr::Equipment{{}, false});
        f.run_corpses();
        return f.equipment(c)->complete;
    };
    EXPECT_FALSE(redone()) << "idle";
    f.guilds().apply_query_response(answer(7, {1, 2, 3, 4, 5}));
    EXPECT_TRUE(redone()) << "the guild answered";
    EXPECT_EQ(f.equipment(c)->worn.emblem, (Emblem{1, 2, 3, 4, 5}));
    EXPECT_FALSE(redone()) << "idle after the answer";
    // The guild and chest fields are still filled in; the flag alone must empty the result.
    f.w.get_mut<net::ObjectStore>(c)->fields.insert(kCorpseFlagsField, 1);  // bones
    EXPECT_TRUE(redone()) << "its fields changed";
    // Equal to a default Equipment, which therefore counts as complete with nothing worn.
    EXPECT_EQ(*f.equipment(c), dr::Equipment{});
    // The query from the first run was drained above, so neither the answer nor the field change
    // led to a second one.
    EXPECT_TRUE(f.sent().empty());
}

// ---- nocked ammunition -------------------------------------------------------------------------

TEST(DressEquipAmmo, TheArrowHangsOnADrawnBowWhileTheLatchHolds) {
    const auto ammo = dr::ItemModelKind::of(dr::ItemModelKind::Ammo);
    struct Case {
        std::string label;
        uint32_t ranged_inventory_type;
        bool latch, nocked;
        std::optional<dr::HeldSlot> slot;
        // Last in the struct so that cases can omit it. Only one case overrides it, with 0, to
        // show that display 0 is a real value and does not mean "nothing nocked".
        uint32_t display = 7000;  // the nocked ammunition's
    };
    const std::vector<Case> cases = {
        {"a bow, latched and nocked", 15, true, true, dr::HeldSlot{7000, 0, 35, ammo}},
        {"ammunition of display 0", 15, true, true, dr::HeldSlot{0, 0, 35, ammo}, 0},
        {"a gun", 26, true, true, std::nullopt},
        {"no latch", 15, false, true, std::nullopt},
        {"nothing nocked", 15, true, false, std::nullopt},
    };
    for (const auto& k : cases) {
        // A fresh world per case keeps the set of requested models empty at the start; with a
        // shared one, the first case's request for 7000 would satisfy or break the later checks.
        EquipWorld f;
        ObjectFields fields;
        fields.insert(39, 6000);                                             // the ranged display
        // The inventory type goes in the top byte: a bow (15) packs to 0x0F000202 and a gun (26)
        // to 0x1A000202.
        fields.insert(44, 2 | 2u << 8 | k.ranged_inventory_type << 24);      // weapon, its inventory type
        fields.insert(kSheathField, 2);                                      // ranged drawn
        const auto u = f.spawn(EntityKind::Unit, fields);
        if (k.latch) f.w.insert(u, ca::NockLatch{});
        if (k.nocked) f.w.insert(u, ca::NockedAmmo{k.display});
        f.run();
        EXPECT_EQ(f.w.get<dr::HeldItems>(u)->slots[6], k.slot) << k.label;
        // Looks at the request and not only at the slot, so a model loaded needlessly for a gun or
        // an unlatched bow also fails.
        EXPECT_EQ(f.w.res<ent::ItemDisplays>()->models.contains(dr::item_model_key(k.display, ammo)), k.slot.has_value())
            << k.label << ": the arrow's model is asked for only when it hangs";
        if (!k.slot) continue;
        // The inputs that are not fields re-resolve the unit: another arrow, then the release.
        f.w.insert(u, ca::NockedAmmo{7001});
        f.run();
        ASSERT_TRUE(f.w.get<dr::HeldItems>(u)->slots[6]);
        EXPECT_EQ(f.w.get<dr::HeldItems>(u)->slots[6]->display, 7001u);
        // NockedAmmo 7001 stays on the unit, so the empty slot is due to the missing latch alone.
        f.w.remove<ca::NockLatch>(u);
        f.run();
        EXPECT_FALSE(f.w.get<dr::HeldItems>(u)->slots[6]);
    }
}

// ---- the ranged slots, the helm ------------------------------------------------------------------

quarnel_protocol::messages::items::ItemInfo item(uint32_t display, uint32_t inventory_type, uint32_t cls = 2) {
    // The class defaults to 2, as used for the bow, the gun and the sword; the quiver passes 11,
    // the helm and shoulders 4.
    quarnel_protocol::messages::items::ItemInfo i;
    i.display_info_id = display;
    i.inventory_type = inventory_type;
    i.class_ = cls;
    i.sheath = 1;
    return i;
}

// A bag item of that entry in the first equipped bag slot (19), found through the GUID index.
void equip_bag(EquipWorld& f, ObjectFields& fields, uint32_t entry) {
    constexpr uint64_t kBag = 0x4000000000000001ull;
    // The entry is at field 3 of the item's own store, which is where the lookup from the bag slot
    // to the template ends.
    const auto bag = f.w.spawn(net::Guid{kBag}, net::ObjectStore{ObjectFields::from_pairs({{3, entry}})},
                               quarnel_app::items::ItemObject{true});
    f.w.insert_resource(net::GuidIndex{});
    // The index was just replaced by an empty one, so a second call in the same world would lose
    // the first bag.
    f.w.res_mut<net::GuidIndex>()->map[kBag] = bag;
    // A GUID spans two fields, low half first: slot 19 uses 524 for 1 and 525 for 0x40000000. The
    // caller must do this before spawning the player, since the spawn takes its own copy of the
    // fields.
    fields.insert(486 + 2 * 19, uint32_t(kBag));
    fields.insert(486 + 2 * 19 + 1, uint32_t(kBag >> 32));
}

TEST(DressEquipRanged, TheBowAndTheQuiverShowOnlyWhileRangedIsDrawn) {
    EquipWorld f;
    auto& items = *f.w.res_mut<quarnel_app::items::Items>();
    items.insert_template(500, item(6000, 15));     // a bow
    items.insert_template(501, item(6100, 26));     // a gun
    items.insert_template(600, item(8000, 18, 11)); // a quiver
    items.insert_template(700, item(9000, 1, 4));   // a helm
    items.insert_template(701, item(9100, 3, 4));   // shoulders
    ObjectFields fields = guild_member(0);
    fields.insert(visible_entry(17), 500);
    fields.insert(visible_entry(0), 700);
    fields.insert(visible_entry(2), 701);
    equip_bag(f, fields, 600);
    fields.insert(kSheathField, 2);
    const auto p = f.spawn(EntityKind::Player, fields);
    // Returns a copy of the slots looked up anew on each call, so every check reads the state
    // after the latest run.
    auto slots = [&] { return f.w.get<dr::HeldItems>(p)->slots; };
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    const auto quiver = dr::ItemModelKind::of(dr::ItemModelKind::Quiver);
    f.run();
    // Entry 500 in visible slot 17 leads through its template to display 6000 in held slot 2. The
    // quiver takes the longer way, from the bag GUID to the item entity to entry 600 and display
    // 8000.
    EXPECT_EQ(slots()[2], (dr::HeldSlot{6000, 0, 2, weapon}));
    EXPECT_EQ(slots()[7], (dr::HeldSlot{8000, 0, 26, quiver}));
    EXPECT_EQ(slots()[3], (dr::HeldSlot{9000, 0, 11, dr::ItemModelKind::head(1, false)}));
    EXPECT_EQ(slots()[5]->attach, 5);
    // Melee drawn: neither; the helm hidden: gone from the worn set and the slot, the shoulders stay.
    f.w.get_mut<net::ObjectStore>(p)->fields.insert(kSheathField, 1);
    // The helm's entry and template remain, so its absence below comes from this bit alone.
    f.w.get_mut<net::ObjectStore>(p)->fields.insert(190, 0x400);
    f.run();
    EXPECT_FALSE(slots()[2]);
    EXPECT_FALSE(slots()[7]);
    EXPECT_FALSE(slots()[3]);
    EXPECT_EQ(f.equipment(p)->worn.helm, 0u);
    EXPECT_TRUE(slots()[4] && slots()[5]);
    // A gun during a ceremony follows the main hand's shown state, on the right hand.
    f.w.get_mut<net::ObjectStore>(p)->fields.insert(visible_entry(17), 501);
    // The sheath field still says 1, melee. The gun shows only because VisualSheath, when present,
    // takes precedence over the field, and its first hand is 2.
    f.w.insert(p, dr::VisualSheath{{2, 0}});
    f.run();
    EXPECT_EQ(slots()[2], (dr::HeldSlot{6100, 0, 1, weapon}));
    EXPECT_TRUE(f.w.get<ca::HandGrip>(p)->right);
    EXPECT_TRUE(slots()[7]);
    // The 2 now sits in the second hand only, which must bring back neither the gun nor the
    // quiver.
    f.w.insert(p, dr::VisualSheath{{0, 2}});
    f.run();
    EXPECT_FALSE(slots()[2]);
    EXPECT_FALSE(slots()[7]) << "the quiver follows the gun's hand state, not the off hand's";
}

// The worn set and the quiver ask for their templates by entry alone; the hands name their item.
TEST(DressEquipRanged, WornItemsAndTheQuiverAskByEntryAlone) {
    EquipWorld f;
    f.w.res_mut<quarnel_app::items::Items>()->insert_template(500, item(6000, 15));  // a bow, known
    // Not zero, so an ask that carried the player's GUID would differ from the expected 0.
    constexpr uint64_t kPlayer = 0x77;
    ObjectFields fields = guild_member(0);
    fields.insert(visible_entry(17), 500);
    fields.insert(visible_entry(0), 700);  // a helm not known yet
    equip_bag(f, fields, 600);
    fields.insert(kSheathField, 2);
    const auto p = f.spawn(EntityKind::Player, fields);
    f.w.insert(p, net::Guid{kPlayer});
    f.run();
    // Keyed by entry, so repeated asks for one entry collapse and the last GUID wins; the test
    // checks which entries are asked for, not how often.
    std::map<uint32_t, uint64_t> asked;  // entry → item GUID of the ask
    while (auto c = f.channel.second.try_recv())
        if (const auto* q = c->get<ClientCommandKind::ItemQuery>()) asked[std::get<0>(*q)] = std::get<1>(*q);
    // Entry 500 is missing because its template is known; the helm and the quiver are asked for
    // with item GUID 0.
    EXPECT_EQ(asked, (std::map<uint32_t, uint64_t>{{600, 0}, {700, 0}}));
}

// A player shown by a creature model (a shapeshift) holds nothing, also while that model still
// loads: the model's kind is known from its catalog row.
TEST(DressEquipRanged, APlayerInACreatureModelStillLoadingHoldsNothing) {
    EquipWorld f;
    f.w.res_mut<quarnel_app::items::Items>()->insert_template(500, item(6000, 13));  // a sword
    ent::Creatures creatures;
    // The row's key 1 is the number that spawn() writes into NetEntity, which ties the player to
    // this model.
    creatures.displays.emplace(1, ent::display::empty_shell());  // a bear, parts not built yet
    f.w.insert_resource(std::move(creatures));
    ObjectFields fields = guild_member(0);
    // The sword's template is known and melee is drawn, so neither a pending item nor a sheathed
    // weapon explains the empty hands.
    fields.insert(visible_entry(15), 500);
    fields.insert(kSheathField, 1);
    const auto p = f.spawn(EntityKind::Player, fields);
    f.run();
    ASSERT_TRUE(f.w.get<dr::HeldItems>(p));
    // The component is present but holds its default value: the slots are emptied, not left out.
    EXPECT_EQ(*f.w.get<dr::HeldItems>(p), dr::HeldItems{});
}

// ---- AnimationData at start-up -----------------------------------------------------------------

bool logged(std::string_view text) {
    const auto lines = engine::log::recent();
    return std::ranges::any_of(lines, [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(DressAnimData, LoadedFromTheArchiveChainOrLeftOutWithAWarning) {
    quarnel_fixtures::DbcWriter table(7);
    // The last column is the fallback id and the third the weapon flags. Run therefore falls back
    // to Walk (4) with flags 0x20, while Walk's 0 means it has no fallback.
    table.row({4u, "Walk", 0u, 0u, 0u, 0u, 0u}).row({5u, "Run", 0x20u, 0u, 0u, 0u, 4u});
    quarnel_fixtures::MemoryChain good({{quarnel_fixtures::dbc_path("AnimationData.dbc"), table.bytes()}});
    // This chain can be opened but has no AnimationData table, so the load itself fails.
    quarnel_fixtures::MemoryChain bad({{quarnel_fixtures::dbc_path("Map.dbc"), {}}});
    auto run = [](quarnel_fixtures::MemoryChain* chain) {
        engine::World w;
        // The shared pointer has an empty owner and only points at the chain, so it keeps nothing
        // alive. That works because the world ends with this lambda while both chains live to the
        // end of the test.
        if (chain)
            w.insert_resource(quarnel_assets::WorldAssets(
                std::shared_ptr<const quarnel_formats::chain::Chain>(std::shared_ptr<void>{}, &chain->chain())));
        const auto id = w.register_system("load", &ca::load_anim_data);
        // The system counts as run in all three cases: a failed load shows in the log and the
        // absent resource, not in this result.
        EXPECT_TRUE(w.run_system(id));
        const auto* data = w.res<ca::AnimData>();
        // The catalog is copied out because the world holding it is destroyed on return.
        return data ? std::optional(data->catalog) : std::nullopt;
    };
    // Drops lines logged earlier in the process, which could otherwise match the searches below.
    engine::log::clear_recent();
    const auto loaded = run(&good);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fallback(5), std::optional<uint16_t>(4));
    EXPECT_EQ(loaded->weapon_flags(5), 0x20u);
    EXPECT_FALSE(loaded->fallback(4));
    EXPECT_TRUE(logged("anim: 2 AnimationData policy rows"));
    EXPECT_FALSE(run(&bad));
    EXPECT_TRUE(logged("anim: AnimationData failed to load: "));
    EXPECT_FALSE(run(nullptr)) << "no world assets, nothing to read";
}

// ---- the driver's sheathing ceremony -----------------------------------------------------------

struct SheathApp {
    engine::App app;
    double now = 0;
    app_test::Recording<ca::SheathSwapMessage> swaps;
    engine::Entity unit;
    SheathApp() {
        app.add_message<net::EmoteMessage>();
        app.add_plugin(engine::AnimationPlugin{});
        app.add_plugin(ca::CreatureAnimPlugin{});
        w().insert_resource(engine::FrameTime{});
        w().insert_resource(net::GuidIndex{});
        // A fixed random state makes every run pick the same animations.
        w().res_mut<quarnel_assets::anim_rng::AnimRng>()->state = 777;
        auto& store = *w().res_mut_untracked<engine::Assets<engine::AnimationClip>>();
        anim_rig::Rig rig(store);
        rig.add({.id = 0, .duration = 1.0f, .loops = true});
        // The hip draw: its arm nodes, the swap marked at 0.2 s.
        const size_t hip = rig.add({.id = 90, .duration = 0.5f, .events = {anim_rig::marker("$SHR", 0.2f)}});
        rig.anims.clips[hip].arm_nodes = std::pair{rig.node(0.5f), rig.node(0.5f)};
        // The graph is handed to the store only after both clips are in it, and the same handle
        // then goes to the unit's animation set and to its graph component.
        const auto graph = w().res_mut_untracked<engine::Assets<engine::AnimationGraph>>()->add(rig.graph);
        rig.anims.graph = graph;
        ca::Wielded sword;
        // Only the main hand is given an item, so the test expects exactly one swap, for slot 0.
        sword.main = ca::ItemKind{2, 7};
        sword.sheath_main = 3;
        unit = w().spawn(net::NetEntity{EntityKind::Unit, 1, 1.0f}, rig.anims, engine::AnimationPlayer{},
                         engine::AnimationTransitions{}, engine::AnimationGraphHandle{graph}, ca::AnimDriver{}, sword,
                         engine::Transform{}, engine::GlobalTransform{});
        w().res_mut<net::GuidIndex>()->map[1] = unit;
    }
    engine::World& w() { return app.world(); }
    void frame(double dt = 0.1) {
        now += dt;
        // Time has to advance before the update, so the systems see the new frame's clock. At 0.1
        // s a frame, the swap mark at 0.2 s is about two frames into the clip and its end at 0.5 s
        // about five.
        w().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now), engine::duration_from_secs(dt));
        app.update();
    }
    // Null outside a ceremony, which makes it the test's sign that one is on show or has ended.
    const dr::VisualSheath* shown() { return w().get<dr::VisualSheath>(unit); }
};

TEST(DressSheathDrive, ACeremonyRequestStartsOneAndEachFrameAdvancesIt) {
    SheathApp a;
    a.frame();
    a.w().write(ca::SheathRequest{a.unit, 1, true});
    a.frame();
    ASSERT_TRUE(a.w().get<ca::AnimDriver>(a.unit)->ceremony.running());
    ASSERT_TRUE(a.shown());
    // The empty second hand takes the new state at once, while the first stays at 0 until the
    // swap.
    EXPECT_EQ(a.shown()->hands, (std::array<uint8_t, 2>{0, 1})) << "the sword shows nowhere until it is drawn";
    std::vector<ca::SheathSwapMessage> swaps;
    // Ten frames cover 1.0 s, twice the clip's length, so a ceremony that never ends fails the
    // checks below instead of looping forever.
    for (int i = 0; i < 10 && a.shown(); ++i) {
        a.frame();
        // Swaps are collected before the check that follows, so the frame in which the sword
        // changes place is exempt from having to show hand state 0.
        for (const auto& m : a.swaps.take(a.w())) swaps.push_back(m);
        if (swaps.empty() && a.shown()) {
            EXPECT_EQ(a.shown()->hands[0], 0);
        }
    }
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].slot, 0);
    EXPECT_TRUE(swaps[0].stage);
    EXPECT_FALSE(a.shown()) << "the ceremony ended";
    EXPECT_FALSE(a.w().get<ca::AnimDriver>(a.unit)->ceremony.running());
    // Without the flag the state changes at once, with no ceremony.
    a.w().write(ca::SheathRequest{a.unit, 0, false});
    a.frame();
    // One frame is enough for the driver to reach the new state, and no VisualSheath appears on
    // the way.
    EXPECT_EQ(a.w().get<ca::AnimDriver>(a.unit)->sheath, 0);
    EXPECT_FALSE(a.shown());
}

}  // namespace
}  // namespace interface_dressing_equipment_test_file
