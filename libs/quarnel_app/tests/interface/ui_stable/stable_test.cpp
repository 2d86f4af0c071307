// The stable master window over a real script host: the listed pets by slot with their families,
// diets and loyalty names, the slots bought and the next slot's price; the window's events (a new
// list, a change without one, another master, a close, a reloaded interface); the stable results
// with their re-lists and the refused purchase's line; the interface's requests and its close; the
// walk-away limits; and the pet the window's model shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/interface/ui_pet_stats/pet_tables.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/interface/ui_stable/feed.hpp"
#include "quarnel_app/interface/ui_stable/plugin.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_formats/stable_slot_prices.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_stable {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
namespace tables = ui_pet_stats::testing;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

constexpr uint64_t kSelf = 0x10, kMaster = 0xF130000000000201ull, kOtherMaster = 0xF130000000000202ull;
constexpr uint64_t kPet = 0xF140000000000033ull;
constexpr uint32_t kWolfEntry = 300, kCatEntry = 301, kBoarEntry = 302;
// The cat's record is cached but its display is 0, which lets the booth test tell a known pet
// without a model from a pet whose record has not arrived.
constexpr uint32_t kWolfDisplay = 903, kCatDisplay = 0;

// The four numbers after the name convert to one another silently, so their order matters: pet
// number, creature entry, level, loyalty, then slot.
StabledPet pet(const char* name, uint32_t number, uint32_t entry, uint32_t level, uint32_t loyalty, uint8_t slot) {
    StabledPet p;
    p.name = name;
    p.number = number;
    p.entry = entry;
    p.level = level;
    p.loyalty = loyalty;
    p.slot = slot;
    return p;
}
// Slot 0 is the pet with the player, and the stabled ones start at slot 1.
const StabledPet kFang = pet("Fang", 11, kWolfEntry, 20, 2, 0);
const StabledPet kWhiskers = pet("Whiskers", 12, kCatEntry, 15, 4, 1);
// Slot 4 lies past the window's 3, so this pet is there to be dropped. Tests that want a visible
// boar build their own in slot 2.
const StabledPet kTusk = pet("Tusk", 13, kBoarEntry, 9, 1, 4);

// The first slot costs 500, the second 5000; there is no third.
StableSlotPrices prices() {
    // The rows go through the real loader from an in-memory archive, so the prices have the same
    // shape as loaded game data.
    quarnel_fixtures::DbcWriter w(2);
    w.row({1u, 500u}).row({2u, 5000u});
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\StableSlotPrices.dbc", w.bytes()}});
    auto loaded = quarnel_formats::stable_slot_prices::load_stable_slot_prices(chain.chain());
    EXPECT_TRUE(loaded) << loaded.error().to_string();
    // A failed load has already been recorded above without stopping the test, so an empty price
    // table is returned in place of reading a result that is not there.
    return {loaded ? std::move(*loaded) : quarnel_formats::stable_slot_prices::StableSlotPrices{}};
}

// A slot as the stable functions answer it: icon, name, level, family, loyalty, then the foods.
constexpr const char* kShowSlot =
    "function shown(i) local icon, name, level, family, loyalty = GetStablePetInfo(i) "
    "return tostring(icon) .. ',' .. tostring(name) .. ',' .. level .. ',' .. tostring(family) .. ',' .. "
    "tostring(loyalty) .. ',' .. table.concat({GetStablePetFoodTypes(i)}, '/') end";

// Holds an app with the stable plug-in but never updates it: each test runs the feed, the drain,
// the booth and the walk-away check by hand, in the order it wants to examine. The member order
// matters, because w refers into app and systems is built from w.
struct StableWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me, master, other_master, live_pet;

    // Leaving out the tables or the prices leaves their resources absent, which is how the test
    // without tables gets its window.
    explicit StableWorld(bool with_tables = true, bool with_prices = true) {
        app.add_plugin(UiStablePlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.init_resource<names::NameCache>();
        if (with_tables) {
            w.insert_resource(tables::family_tables());
            w.insert_resource(tables::stat_tables());
        }
        if (with_prices) w.insert_resource(prices());
        install();
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf}, engine::Transform{},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}})});
        // The player stands at the origin and this master 2 yards away, inside the walk-away
        // limit, so a window stays open until a test moves or removes the master.
        master = npc(kMaster, {2, 0, 0});
        other_master = npc(kOtherMaster, {0, 2, 0});
        live_pet = npc(kPet, {1, 1, 0});
        w.res_mut<qnet::GuidIndex>()->map[kPet] = live_pet;
        w.get_mut<qnet::ObjectStore>(live_pet);
        records();
    }
    // Replaces the interpreter, as an interface reload does. Its globals go with the old one, so
    // the event tap, the error string and the slot printer are set up again each time. It is a
    // separate void method because a fatal assertion cannot be used in a constructor.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
        eval("ERR_NOT_ENOUGH_MONEY = \"You don't have enough money.\"");
        eval(kShowSlot);
    }
    // Registers the new entity in the guid index as well, since the stable's messages name their
    // master by guid and the entity has to be found from that.
    engine::Entity npc(uint64_t guid, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        const auto e = w.spawn(qnet::Guid{guid}, t, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x9}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    void move_master(glm::vec3 to) { w.get_mut<engine::Transform>(master)->translation = to; }
    // The wolf's and the cat's records are cached; the boar's is not.
    void records() {
        // The name cache must already be in the world, so the constructor calls this near its end.
        auto& cache = *w.res_mut<names::NameCache>();
        names::CreatureRecord wolf;
        wolf.name = "Wolf";
        wolf.family = tables::kWolf;
        wolf.display_id = kWolfDisplay;
        cache.insert_creature(kWolfEntry, wolf);
        names::CreatureRecord cat;
        cat.name = "Cat";
        cat.family = tables::kCat;
        cat.display_id = kCatDisplay;
        cache.insert_creature(kCatEntry, cat);
    }
    // Looks the interpreter up on each call, because install() replaces it. A reference kept
    // across install() would point at the old one.
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    // Delivers the server's list through the event handlers and changes the session state alone.
    // The interface sees nothing of it until the next feed(), and a test can act in the gap
    // between the two.
    void list(std::vector<StabledPet> pets, uint8_t slots = 1, uint64_t at = kMaster) {
        send(K::ListStabledPets, msg::ListStabledPets{at, slots, std::move(pets)});
    }
    void result(uint8_t code) { send(K::StableResult, msg::StableResult{code}); }
    void feed() { systems.run<&feed_stable>("feed_stable"); }
    void drain() { systems.run<&drain_stable>("drain_stable"); }
    void booth() { systems.run<&feed_stable_booth>("feed_stable_booth"); }
    void walk() {
        systems.run<&ui_session::close_npc_session_out_of_range<StableOpen>>("walk_away");
    }
    // Takes the events fired since the last call, so tests also call it with the result ignored to
    // clear the opening PET_STABLE_SHOW.
    Lines events() { return app_test::tapped_lines(ui()); }
    // Commands are compared by their debug text, which covers the kind and the arguments together.
    // Reading them empties the channel.
    Lines sent() {
        Lines out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    StableOpen& open() { return *w.res_mut<StableOpen>(); }
    const portrait::StableBooth& the_booth() { return *w.res<portrait::StableBooth>(); }
    // The booth feed's run condition as the schedule would ask it now.
    bool booth_wanted() {
        // Both wrappers are given the address of ticks, so it has to live until the condition has
        // returned.
        const engine::ResourceTicks ticks{};
        return stable_booth_wanted(engine::Res<StableOpen>(w.res<StableOpen>(), &ticks, {}),
                                   engine::Res<portrait::StableBooth>(w.res<portrait::StableBooth>(), &ticks, {}));
    }
};

std::string debug_of(qnet::ClientCommand c) { return c.debug(); }
std::string relist(uint64_t at = kMaster) {
    return debug_of(qnet::ClientCommand::make<qnet::ClientCommandKind::ListStabledPets>(at));
}

TEST(StableFeed, AListShowsThePetsBySlotWithTheirFamiliesAndDropsThoseBeyondTheWindow) {
    StableWorld t;
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "closed and nothing pushed before: no event";
    const quarnel_fixtures::DebugLines debug;
    t.list({kFang, kWhiskers, kTusk});
    // The handler counts all 3 pets of the message. The pet in slot 4 is dropped later, while the
    // window is being fed.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: stable master 0xf130000000000201 listed 3 pets (1 slots bought)"), 1u);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"PET_STABLE_SHOW"});
    EXPECT_GE(quarnel_fixtures::log_lines_with("ui_stable: pet 13 arrived in slot 4 — past the 3 the window has, dropped"),
              1u);
    // Two of the three pets fit the window. One slot is bought, so the next is the second and its
    // price comes from the second row, 5000.
    EXPECT_EQ(t.text("return GetNumStablePets() .. ' ' .. GetNumStableSlots() .. ' ' .. GetNextStableSlotCost()"),
              "2 1 5000");
    EXPECT_EQ(t.text("return shown(0)"), std::string(tables::kWolfIcon) + ",Fang,20,Wolf,Unruly,Meat/Fish");
    // The cat family has no icon here, which Lua prints as nil, while loyalty 4 still gets its
    // name from the table.
    EXPECT_EQ(t.text("return shown(1)"), "nil,Whiskers,15,Cat,Loyal,Bread");
    // An empty slot answers level 0 and no foods, not an error.
    EXPECT_EQ(t.text("return shown(2)"), "nil,nil,0,nil,nil,");
    // The cache is keyed by the pet's number, 12, and not by its creature entry, 301.
    EXPECT_EQ(t.w.res<names::NameCache>()->pets.get(12) ? *t.w.res<names::NameCache>()->pets.get(12) : "",
              "Whiskers")
        << "the listed names answer the pet-name cache";
    for (int frame = 0; frame < 3; ++frame) t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "frame after frame";
    // The boar's record is not cached, so a pet kept in the window would have caused a query. The
    // booth test puts the boar in slot 2 and gets exactly that query.
    EXPECT_EQ(t.sent(), Lines{}) << "a dropped pet's record is not asked for";
}

TEST(StableFeed, WithoutTablesPetsShowWithoutFamilyDietLoyaltyOrPrice) {
    StableWorld t(false, false);
    t.list({kFang});
    t.feed();
    // Name and level come with the list itself, so they are still shown when the tables are
    // absent.
    EXPECT_EQ(t.text("return shown(0)"), "nil,Fang,20,nil,nil,");
    EXPECT_EQ(t.text("return GetNextStableSlotCost()"), "0");
}

TEST(StableFeed, OfTwoPetsInOneSlotTheLaterIsShown) {
    StableWorld t;
    // Both pets claim slot 1. Scar comes second in the list and replaces Whiskers, and the count
    // below is 1 because it counts filled slots, not listed pets.
    t.list({kWhiskers, pet("Scar", 14, kWolfEntry, 30, 1, 1)});
    t.feed();
    EXPECT_EQ(t.text("return shown(1)"), std::string(tables::kWolfIcon) + ",Scar,30,Wolf,Rebellious,Meat/Fish");
    EXPECT_EQ(t.text("return GetNumStablePets()"), "1");
}

TEST(StableFeed, TheWindowsEventsFollowItsLife) {
    StableWorld t;
    t.list({kFang, kWhiskers});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"PET_STABLE_SHOW"});

    // The contents equal the first list's, so comparing contents would find no change. The arrival
    // of a list has to count by itself.
    t.list({kFang, kWhiskers});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"PET_STABLE_SHOW"}) << "a new list with the same contents still shows";

    // No new list arrived here, so the window reports an update pair and does not show itself
    // again.
    t.w.res_mut<ui_pet::PetBar>()->pet_guid = kPet;
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"PET_STABLE_UPDATE", "PET_STABLE_UPDATE_PAPERDOLL"})) << "the player gained a pet";

    // A close the interface queued from its handlers is dropped when another master's list comes.
    t.eval("ClosePetStables()");
    t.list({kWhiskers}, 2, kOtherMaster);
    t.feed();
    // The old master's window closes before the new one shows, both within one feed.
    EXPECT_EQ(t.events(), (Lines{"PET_STABLE_CLOSED", "PET_STABLE_SHOW"}));
    t.drain();
    // The drain ran after the new list. Had the queued close survived, the new master would have
    // been cleared here.
    EXPECT_EQ(t.open().master, kOtherMaster);

    // A reloaded interface takes the window silently.
    t.install();
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    // The new interpreter started empty, so these answers show that the whole window was pushed to
    // it although no event fired.
    EXPECT_EQ(t.text("return shown(1) .. ' ' .. GetNumStableSlots()"), "nil,Whiskers,15,Cat,Loyal,Bread 2");

    t.send(K::Disconnected, ev::Disconnected{});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"PET_STABLE_CLOSED"});
    EXPECT_EQ(t.text("return GetNumStablePets() .. ' ' .. GetNumStableSlots()"), "0 0");
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "closed once";
}

TEST(StableNet, ResultsRelistShowTheRefusalAndCountBoughtSlots) {
    struct Case {
        const char* what;
        uint8_t code;
        uint8_t purchased_before;
        bool open;
        Lines sent;
        uint8_t purchased_after;
        const char* log;
    };
    // Codes 8, 9 and 10 ask for a new list when a window is open, and 10 also adds a bought slot.
    // The count is a byte and stops at 255, where adding one would wrap it to 0.
    const std::vector<Case> cases = {
        {"stabled", 8, 1, true, {relist()}, 1, "net: stable action succeeded (code 8) — re-listing"},
        {"unstabled", 9, 1, true, {relist()}, 1, "net: stable action succeeded (code 9) — re-listing"},
        {"a slot bought", 10, 1, true, {relist()}, 2, "net: stable action succeeded (code 10) — re-listing"},
        {"a slot bought at 255", 10, 255, true, {relist()}, 255, "net: stable action succeeded (code 10) — re-listing"},
        {"a success with the window closed", 8, 0, false, {}, 0, "net: stable success 8 with no open stable — no re-list"},
        {"an unknown code", 6, 1, true, {}, 1, "net: stable result 6 — no client-visible effect"},
        {"not enough money", 1, 1, true, {}, 1, "net: stable purchase refused — not enough money"},
    };
    for (const auto& c : cases) {
        StableWorld t;
        if (c.open) t.list({kFang}, c.purchased_before);
        // Starts after the list was delivered, so the captured lines come from the result alone.
        const quarnel_fixtures::DebugLines debug;
        t.result(c.code);
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        EXPECT_EQ(t.open().purchased_slots, c.purchased_after) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.log), 1u) << c.what;
    }
}

TEST(StableNet, ARefusedPurchaseShowsTheMoneyLineOnceAndASlotBoughtUpdatesTheWindow) {
    StableWorld t;
    t.list({kFang}, 0);
    t.feed();
    t.events();
    t.result(1);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UI_ERROR_MESSAGE You don't have enough money."});
    // The refusal is used up by the feed that shows it, so a second feed must not repeat the line.
    t.feed();
    EXPECT_EQ(t.events(), Lines{});

    t.result(10);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"PET_STABLE_UPDATE", "PET_STABLE_UPDATE_PAPERDOLL"}))
        << "the slot count rises before the new list arrives";
    // The count went from 0 to 1, which moves the price from the first row's 500 to the second
    // row's 5000.
    EXPECT_EQ(t.text("return GetNumStableSlots() .. ' ' .. GetNextStableSlotCost()"), "1 5000");

    // Without the interface's string the line is dropped.
    t.eval("ERR_NOT_ENOUGH_MONEY = nil");
    t.result(1);
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
}

TEST(StableDrain, RequestsGoToTheOpenMasterAndTheCloseIsLocal) {
    StableWorld t;
    // Enough for the 5000 that the next slot costs after the one already bought.
    t.ui().set_money(100000);
    t.list({kWhiskers}, 1);
    t.feed();
    t.events();
    // The four calls queue their requests in this order and nothing is sent until the drain. The
    // close comes last, so the three before it still find an open master.
    t.eval("StablePet() BuyStableSlot() UnstablePet(1) ClosePetStables()");
    const quarnel_fixtures::DebugLines debug;
    t.drain();
    using Kind = qnet::ClientCommandKind;
    using C = qnet::ClientCommand;
    // The script names slot 1, but the command carries the number of the pet in that slot, 12.
    EXPECT_EQ(t.sent(), (Lines{debug_of(C::make<Kind::StablePet>(kMaster)), debug_of(C::make<Kind::BuyStableSlot>(kMaster)),
                               debug_of(C::make<Kind::UnstablePet>(kMaster, uint32_t{12}))}))
        << "the unstable goes out before the close empties the window";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_stable: Unstable(pet 12) (stable master 0xf130000000000201)"), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_stable: client-side close (no packet)"), 1u);
    EXPECT_EQ(t.open().master, std::nullopt);
    // The drain empties the session state, and it is the following feed that notices and fires the
    // closing event.
    t.feed();
    EXPECT_EQ(t.events(), Lines{"PET_STABLE_CLOSED"});

    // A stabled pet dragged onto the pet with the player swaps them.
    t.w.res_mut<ui_pet::PetBar>()->pet_guid = kPet;
    t.list({kFang, pet("Scar", 14, kWolfEntry, 30, 1, 1)});
    t.feed();
    // Picking up slot 1 and clicking slot 0 gives one swap request with the number of the stabled
    // pet, Scar's 14. The pet with the player is not named in it.
    t.eval("PickupStablePet(1) ClickStablePet(0)");
    t.drain();
    EXPECT_EQ(t.sent(), Lines{debug_of(C::make<Kind::StableSwapPet>(kMaster, uint32_t{14}))});
}

TEST(StableDrain, RequestsLeftAfterTheWindowClosedAreDropped) {
    StableWorld t;
    t.ui().set_money(100000);
    t.list({kFang}, 0);
    t.feed();
    t.send(K::Disconnected, ev::Disconnected{});  // the interface still shows the window
    t.eval("BuyStableSlot()");
    const quarnel_fixtures::DebugLines debug;
    // The session has no master any more, so there is nobody to address the request to and it is
    // dropped with a log line.
    t.drain();
    EXPECT_EQ(t.sent(), Lines{});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_stable: BuySlot with no open stable — ignored"), 1u);
}

TEST(StableSession, WalkingAwayClosesAtTheLimitsAndTellsTheServerNothing) {
    // The largest offset whose squared length is still exactly 30.864 in single precision.
    const float edge = 0x1.35f6p+1f;
    struct Case {
        const char* what;
        glm::vec3 at;
        bool stays_open;
    };
    // The distance is taken in all three dimensions and compared as a square: 5 and about 2.4216
    // give 25 + 5.864 = 30.864, which is still inside. The next float up is outside, and 6 yards
    // straight up gives 36.
    const std::vector<Case> cases = {
        {"2 yards away", {2, 0, 0}, true},
        {"exactly at the limit", {5, edge, 0}, true},
        {"a hair past it", {5, std::nextafter(edge, 10.0f), 0}, false},
        {"6 yards above", {0, 0, 6}, false},
    };
    for (const auto& c : cases) {
        StableWorld t;
        t.list({kFang});
        t.feed();
        t.events();
        // The player stays at the origin, so the master's new position is the whole offset between
        // them.
        t.move_master(c.at);
        t.walk();
        EXPECT_EQ(t.open().master.has_value(), c.stays_open) << c.what;
        // The walk-away check clears the session state, and the event reaches the interface with
        // this feed. A close by distance sends no command, as the last check of the loop confirms.
        t.feed();
        EXPECT_EQ(t.events(), c.stays_open ? Lines{} : Lines{"PET_STABLE_CLOSED"}) << c.what;
        EXPECT_EQ(t.sent(), Lines{}) << c.what;
    }
    StableWorld gone;
    gone.list({kFang});
    gone.w.despawn(gone.master);
    gone.walk();
    EXPECT_EQ(gone.open().master, std::nullopt) << "a master that left the world closes the window";
}

TEST(StableSession, APlayersWindowWouldStayOpenTo14Yards) {
    constexpr uint64_t kPlayerMaster = 0x77;
    struct Case {
        glm::vec3 at;
        bool stays_open;
    };
    // The master is built by the same npc() as the others, so its guid is what earns it the wider
    // limit. Exactly 14 yards is still inside, and 14.001 is not.
    for (const Case& c : {Case{{14, 0, 0}, true}, Case{{14.001f, 0, 0}, false}}) {
        StableWorld t;
        t.npc(kPlayerMaster, c.at);
        t.list({kFang}, 0, kPlayerMaster);
        t.walk();
        EXPECT_EQ(t.open().master.has_value(), c.stays_open) << c.at.x;
    }
}

TEST(StableSession, TheOpenStableNamesTheInteractionNpcAboveTheTabardDesigner) {
    StableWorld t;
    t.w.init_resource<ui_session::InteractNpc>();
    // The tabard designer's window is open at the same time with the other master as its vendor,
    // so both windows compete to name the interaction NPC.
    ui_tabard::TabardOpen tabard;
    tabard.vendor = kOtherMaster;
    t.w.insert_resource(std::move(tabard));
    t.list({kFang});
    ui_session::feed_interact_npc(t.w);
    EXPECT_EQ(t.w.res<ui_session::InteractNpc>()->guid, kMaster);
    EXPECT_EQ(t.w.res<ui_session::InteractNpc>()->entity, t.master);
    t.eval("ClosePetStables()");
    t.drain();
    ui_session::feed_interact_npc(t.w);
    // With the stable closed the tabard's vendor is next in line. Without the drain the close
    // would still be queued and the stable would keep its place.
    EXPECT_EQ(t.w.res<ui_session::InteractNpc>()->guid, kOtherMaster);
}

TEST(StableBoothFeed, TheSelectionPicksTheModelAndTheClosedWindowClearsIt) {
    StableWorld t;
    t.w.res_mut<ui_pet::PetBar>()->pet_guid = kPet;
    t.list({kFang, kWhiskers, pet("Tusk", 13, kBoarEntry, 9, 1, 2)});
    // The clicks below work on what the interface has been given, so the feed must run first. It
    // is also where the record of the uncached boar is asked for.
    t.feed();

    t.eval("ClickStablePet(0)");
    t.booth();
    EXPECT_EQ(t.the_booth().pet, t.live_pet) << "the pet with the player is the live one";
    EXPECT_EQ(t.the_booth().display, kWolfDisplay);

    t.eval("ClickStablePet(1)");
    t.booth();
    EXPECT_EQ(t.the_booth().pet, std::nullopt);
    EXPECT_EQ(t.the_booth().display, std::nullopt) << "a record without a display shows nothing";

    // Covers the feed and both booth runs so far, so a query repeated by a later run would show up
    // as a second command.
    EXPECT_EQ(t.sent(), Lines{debug_of(qnet::ClientCommand::make<qnet::ClientCommandKind::CreatureQuery>(
                            kBoarEntry, uint64_t{0}))})
        << "the window's feed asked for the boar's record, once";
    t.eval("ClickStablePet(2)");
    t.booth();
    EXPECT_EQ(t.the_booth().display, std::nullopt) << "the boar's record has not arrived";
    names::CreatureRecord boar;
    boar.name = "Boar";
    boar.display_id = 555;
    t.w.res_mut<names::NameCache>()->insert_creature(kBoarEntry, boar);
    // The selection has not changed and the window was not fed again: the booth looks up the
    // record on each run, so a late one is picked up by itself.
    t.booth();
    EXPECT_EQ(t.the_booth().display, 555u);

    // The booth keeps being fed after the window closed only until it is cleared.
    EXPECT_TRUE(t.booth_wanted());
    t.eval("ClosePetStables()");
    t.drain();
    t.feed();
    // The window is closed, but the booth still holds display 555. A condition that looked at the
    // window alone would stop the booth's feed here and leave the boar on show.
    EXPECT_TRUE(t.booth_wanted()) << "still showing the boar";
    t.booth();
    EXPECT_EQ(t.the_booth().display, std::nullopt);
    EXPECT_EQ(t.the_booth().pet, std::nullopt);
    // With the window closed and the booth empty nothing is left to clear, so the feed can rest.
    EXPECT_FALSE(t.booth_wanted());
}

}  // namespace
}  // namespace quarnel_app::ui_stable
