// The trainer window over a real script host: a list shown with its groups and greeting, the
// trainer's name arriving later, another trainer's list replacing the open one, the service states
// following what the player learns and their level, purchases and the local close, refused
// purchases, and a world without its catalogs.
#include <gtest/gtest.h>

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
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/interface/ui_trainer/trainer_tables.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_trainer/feed.hpp"
#include "quarnel_app/interface/ui_trainer/plugin.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/spells.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_trainer {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::gossip;
using namespace trainer_tables;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

// Both trainer guids have to yield a creature entry, because name() dereferences what
// guid_creature_entry gives, and the two entries must differ for the trainers to carry different
// names.
constexpr uint64_t kSelf = 0x10, kTrainerA = 0xF130000100000201ull, kTrainerB = 0xF130000200000202ull;

// As the tests read them back, state 0 is available, 1 is unavailable and 2 is already known. The
// cost is the same throughout, so the cases differ in state and required level alone.
TrainerSpell listed(uint32_t spell, uint8_t state, uint8_t required_level = 0) {
    TrainerSpell s;
    s.spell = spell;
    s.state = state;
    s.cost = 100;
    s.required_level = required_level;
    return s;
}

// Every row the window shows: "header name" or "name rank type"; all three type filters on.
constexpr const char* kRows =
    "function rows() SetTrainerServiceTypeFilter('used', 1) local out = {} "
    "for i = 1, GetNumTrainerServices() do local name, rank, kind = GetTrainerServiceInfo(i) "
    "out[#out + 1] = tostring(name) .. ' ' .. tostring(rank) .. ' ' .. tostring(kind) end "
    "return table.concat(out, ', ') end "
    "function buy(wanted) for i = 1, GetNumTrainerServices() do "
    "if GetTrainerServiceInfo(i) == wanted then BuyTrainerService(i) end end end";

// The members depend on their order: w is bound to app's world and systems is built on w, so app
// has to stay first.
struct TrainerWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    // Both ends are kept here. The sender is copied into NetCommands for the code under test, and
    // sent() empties the receiver.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    // Without catalogs, the Spells and SkillLines resources are not inserted at all, which differs
    // from inserting empty ones.
    explicit TrainerWorld(bool with_catalogs = true) {
        app.add_plugin(UiTrainerPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.init_resource<names::NameCache>();
        if (with_catalogs) {
            w.insert_resource(ui_action::Spells{spells()});
            w.insert_resource(ui_spellbook::SkillLines{lines()});
        }
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // The tap goes on before any list is fed, so events() can also report the very first
        // TRAINER_SHOW.
        ui().set_event_tap(true);
        eval(kRows);
        // Field 34 is the level, 5 at the start. That is below the 10 asked for by the Plain
        // service in the level test, so the player begins too low for it.
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf}, engine::Transform{},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {34, 5}})});
        spawn_trainer(kTrainerA);
        spawn_trainer(kTrainerB);
    }
    void spawn_trainer(uint64_t guid) {
        // A trainer starts with no name in the cache, so a test that wants one calls name(),
        // before or after the list is fed.
        const auto e = w.spawn(qnet::Guid{guid}, engine::Transform{},
                               qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x9}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
    }
    // Names are cached by creature entry and not by guid, so a guid without an entry cannot be
    // named this way. An open window shows the change once the feed runs again.
    void name(uint64_t guid, std::string text) {
        names::CreatureRecord r;
        r.name = std::move(text);
        w.res_mut<names::NameCache>()->insert_creature(*qnet::guid_creature_entry(guid), r);
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    void list(uint64_t at, std::vector<TrainerSpell> services, uint32_t type = 0, std::string greeting = "Hail") {
        send(K::TrainerList, msg::TrainerList{at, type, std::move(services), std::move(greeting)});
    }
    // The feed brings the window up to date and fires its events, while the drain carries out what
    // scripts asked for, such as a close or a purchase. They run separately so that a test can put
    // something between them.
    void feed() { systems.run<&feed_trainer>("feed_trainer"); }
    void drain() { systems.run<&drain_trainer>("drain_trainer"); }
    // Reading the events also takes them: a second call reports just what was fired since the
    // first.
    Lines events() { return app_test::tapped_lines(ui()); }
    Lines sent() {
        Lines out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    TrainerOpen& open() { return *w.res_mut<TrainerOpen>(); }
    std::vector<uint8_t> states() {
        std::vector<uint8_t> out;
        for (const TrainerSpell& s : open().services) out.push_back(s.state);
        return out;
    }
    // The old level is read before it is overwritten, because the change message needs both
    // values. The store and the message are written together, so a reader of either one sees the
    // same new level.
    void level(uint32_t to) {
        auto& store = *w.get_mut<qnet::ObjectStore>(me);
        const uint32_t from = store.fields.raw(34);
        store.fields.insert(34, to);
        w.res_mut<engine::Messages<qnet::FieldChanged>>()->write(qnet::FieldChanged{me, kSelf, from, to, 34, 4});
    }
};

// Commands are compared by their debug text, so the expected one is built from the same command
// type and not spelled out by hand.
std::string buy_command(uint64_t trainer, uint32_t spell) {
    return qnet::ClientCommand::make<qnet::ClientCommandKind::TrainerBuySpell>(trainer, spell).debug();
}

TEST(TrainerWindow, AListShowsItsGroupedServicesAndTheTrainersNameOnceItArrives) {
    TrainerWorld t;
    // A spell the catalog lacks falls in no group; a state byte of 3 shows as unavailable.
    t.list(kTrainerA, {listed(kTeachBoltR1, 0), listed(kTeachMystery, 3), listed(kUnlisted, 0)});
    t.feed();
    // The name is not cached yet, so the event carries an empty argument, which leaves the
    // trailing space.
    EXPECT_EQ(t.events(), (Lines{"TRAINER_SHOW "}));
    EXPECT_EQ(t.text("return GetTrainerGreetingText()"), "Hail");
    EXPECT_EQ(t.text("return rows()"),
              "Frost nil header, TeachBolt nil available, Skill 50 nil header, TeachMystery nil unavailable");
    EXPECT_EQ(t.sent().size(), 1u);  // the trainer's name is asked for
    const auto& tips = *t.w.res<TrainerTooltipSubjects>();
    // A service that teaches something is represented by the taught spell. The unlisted one has no
    // learn effect to follow, so its own id stands, although no row shows it.
    EXPECT_EQ(tips.tooltip_spells, (std::vector<uint32_t>{kBoltR1, kMystery, kUnlisted}));
    EXPECT_TRUE(tips.pet_spells.empty());

    // Nothing changed since the last pass, and a name that is still missing is no reason to fire
    // again.
    t.feed();
    EXPECT_TRUE(t.events().empty());
    t.name(kTrainerA, "Aldric");
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRAINER_UPDATE Aldric"}));
    // Two more feeds have run since the query was counted, one of them with the name still
    // missing, so the query is not repeated while the answer is awaited.
    EXPECT_TRUE(t.sent().empty());
}

TEST(TrainerWindow, AnotherTrainersListReplacesTheOpenOneAndForgetsItsClose) {
    TrainerWorld t;
    t.name(kTrainerA, "Aldric");
    t.name(kTrainerB, "Bryn");
    t.list(kTrainerA, {listed(kTeachBoltR1, 0)});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRAINER_SHOW Aldric"}));
    // The close is asked but not drained, so it is still pending when the other trainer's list
    // comes in.
    t.eval("CloseTrainer()");
    // Two services teaching the same spell give one tooltip spell; the pet's go apart.
    t.list(kTrainerB, {listed(kTeachBite, 0), listed(kTeachBoltR1, 0), listed(kTeachBoltR1, 0)}, 0, "Welcome");
    t.feed();
    // One pass reports both halves of the switch, the old window's close before the new one's
    // show.
    EXPECT_EQ(t.events(), (Lines{"TRAINER_CLOSED", "TRAINER_SHOW Bryn"}));
    t.drain();
    // Had the pending close survived the switch, this drain would have shut the second trainer's
    // window.
    EXPECT_EQ(t.open().trainer, kTrainerB);
    EXPECT_EQ(t.text("return GetTrainerGreetingText()"), "Welcome");
    const auto& tips = *t.w.res<TrainerTooltipSubjects>();
    EXPECT_EQ(tips.tooltip_spells, (std::vector<uint32_t>{kBoltR1}));
    EXPECT_EQ(tips.pet_spells, (std::vector<uint32_t>{kBite}));
}

// Only a switch of trainers forgets a close: on a window that opens with none open before it, a
// close asked in the same frame (before the feed, or by the show event's own handler) closes it.
TEST(TrainerWindow, AFreshWindowIsClosedByACloseAskedInItsFrame) {
    struct Case {
        const char* what;
        const char* before_feed;  // run before the list's first feed
    };
    const Case cases[] = {
        {"a close asked before the feed", "CloseTrainer()"},
        {"the show handler closes it",
         "local f = CreateFrame('Frame') f:RegisterEvent('TRAINER_SHOW') "
         "f:SetScript('OnEvent', function() CloseTrainer() end)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quarnel_fixtures::DebugLines log;
        // A new world for each case keeps the frame and handler made by the second script from
        // closing windows elsewhere.
        TrainerWorld t;
        t.name(kTrainerA, "Aldric");
        t.list(kTrainerA, {listed(kTeachBoltR1, 0)});
        t.eval(c.before_feed);
        t.feed();
        // The show is fired even when the close was asked first, because the request waits for the
        // drain.
        EXPECT_EQ(t.events(), (Lines{"TRAINER_SHOW Aldric"}));
        t.drain();
        EXPECT_EQ(t.open().trainer, std::nullopt);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_trainer: client-side close (no packet)"), 1u);
        // The drain clears the open trainer, but the closed event has to wait for the next feed.
        t.feed();
        EXPECT_EQ(t.events(), (Lines{"TRAINER_CLOSED"}));
        EXPECT_TRUE(t.sent().empty()) << "a local close sends nothing";
    }
}

TEST(TrainerWindow, StatesFollowWhatThePlayerLearnsAndTheirLevel) {
    TrainerWorld t;
    t.name(kTrainerA, "Aldric");
    // The server's states stand until something the player has changes.
    t.list(kTrainerA, {listed(kTeachBoltR1, 0), listed(kPlain, 0, 10)});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRAINER_SHOW Aldric"}));
    // Plain asks for level 10 and the player is level 5, yet the 0 that the server sent is kept,
    // since nothing has triggered a new reckoning.
    EXPECT_EQ(t.states(), (std::vector<uint8_t>{0, 0}));

    t.w.res_mut<ui_action::PlayerActions>()->known_spells.insert(kBoltR1);
    t.send(K::SpellLearned, quarnel_protocol::messages::spells::LearnedSpell{uint16_t(kBoltR1)});
    t.feed();
    // Learning one spell reckons the whole list anew: the bolt becomes 2, and Plain becomes 1
    // because 5 is below 10.
    EXPECT_EQ(t.states(), (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(t.events(), (Lines{"TRAINER_UPDATE Aldric"}));

    t.level(10);
    t.feed();
    // The required level is inclusive, so 10 against 10 is enough, and the known bolt stays at 2.
    EXPECT_EQ(t.states(), (std::vector<uint8_t>{2, 0}));
    EXPECT_EQ(t.events(), (Lines{"TRAINER_UPDATE Aldric"}));

    // Another unit's level is not the player's.
    t.open().services[1].state = 1;
    auto other = qnet::FieldChanged{t.w.spawn(qnet::Guid{0x99}), 0x99, 1, 2, 34, 4};
    t.w.res_mut<engine::Messages<qnet::FieldChanged>>()->write(other);
    t.feed();
    EXPECT_EQ(t.states(), (std::vector<uint8_t>{2, 1}));
}

TEST(TrainerWindow, PurchasesGoToTheOpenTrainerAndClosingStaysLocal) {
    quarnel_fixtures::DebugLines lines;
    TrainerWorld t;
    t.name(kTrainerA, "Aldric");
    t.list(kTrainerA, {listed(kTeachBoltR1, 0), listed(kTeachMystery, 1)});
    t.feed();
    (void)t.events();
    t.eval("buy('TeachBolt') buy('TeachMystery')");  // the unavailable one is refused by the interface
    t.drain();
    EXPECT_EQ(t.sent(), (Lines{buy_command(kTrainerA, kTeachBoltR1)}));

    t.eval("CloseTrainer()");
    t.drain();
    EXPECT_FALSE(t.open().trainer);
    EXPECT_TRUE(t.sent().empty());
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRAINER_CLOSED"}));

    // A purchase asked for just before the session ended finds no trainer.
    t.list(kTrainerA, {listed(kTeachBoltR1, 0)});
    t.feed();
    (void)t.events();
    // The purchase is left waiting in the interface, so that the disconnect comes before the drain
    // that would send it.
    t.eval("buy('TeachBolt')");
    t.send(K::Disconnected, ev::Disconnected{"gone"});
    t.drain();
    EXPECT_TRUE(t.sent().empty());
    // The logged id is the service's own spell, kTeachBoltR1, and not the bolt it teaches.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("BuyTrainerService(spell 1001) with no open trainer"), 1u);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TRAINER_CLOSED"}));
}

TEST(TrainerWindow, WithoutCatalogsNothingIsShownButRefusalsAreLogged) {
    quarnel_fixtures::DebugLines lines;
    TrainerWorld t(false);
    t.list(kTrainerA, {listed(kTeachBoltR1, 0)});
    // Codes 0 and 3 share one text, so the number in the log line is what tells them apart.
    for (const uint32_t code : {1u, 2u, 0u, 3u}) t.send(K::TrainerBuyFailed, msg::TrainerBuyFailed{kTrainerA, kTeachBoltR1, code});
    t.feed();
    EXPECT_TRUE(t.events().empty());
    EXPECT_TRUE(t.w.res<TrainerErrors>()->codes.empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_trainer: Not enough money for trainer service (code 1)"), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_trainer: Not enough skill points for trainer service (code 2)"), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_trainer: Trainer service unavailable (code 0)"), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_trainer: Trainer service unavailable (code 3)"), 1u);
    // The list is still recorded as open, even though no show event was fired for it.
    EXPECT_EQ(t.open().trainer, kTrainerA);
}

}  // namespace
}  // namespace quarnel_app::ui_trainer
