// The loot window's server events as the plug-in registers them: which responses open the window,
// what errors show and release, the slots, coins and candidates that follow, the releases that close
// it (and the dead unit's selection they drop), the item pushes that wait for their lines, the
// settings it mirrors and the session's end.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/tutorial/tutorials.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_loot/close.hpp"
#include "quarnel_app/interface/ui_loot/plugin.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"

namespace interface_ui_loot_net_test_file {

namespace {

namespace qnet = ::quarnel_app::net;
namespace loot = quarnel_app::ui_loot;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using CK = qnet::ClientCommandKind;
using msg::loot::LootItem;

// kSelf is the id the fixture registers as the own player; kOther is some other player.
constexpr uint64_t kSelf = 0x10, kOther = 0x11;
constexpr uint64_t kBoar = 0xF130'0000'0101'0001, kWolf = 0xF130'0000'0102'0002, kChest = 0xF110'0000'0202'0002;

// A smaller fixture than the feed tests use: no interpreter and no frames. Events go straight to
// the handlers the plug-in registered, so each check reads what a handler itself has done.
struct LootApp {
    engine::App app;
    // Refers into app, so app has to stay declared above it.
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Remembers how far the deselect messages were read, so each deselected() call returns just
    // the new ones.
    engine::MessageCursor deselect_cursor;

    LootApp() {
        app.add_plugin(loot::UiLootPlugin{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<qnet::GuidIndex>();
    }
    // Dereferences without a check, so the resource must exist; tests that need one the
    // constructor does not add, such as the tutorials, add it first.
    template <class R>
    R& res() { return *w.res_mut<R>(); }
    loot::LootState& state() { return res<loot::LootState>(); }
    // Returned by reference, so a test can set or clear the latch as a player's request would.
    std::optional<uint64_t>& latch() { return res<loot::LootLatch>().guid; }

    // The dispatcher takes a batch. Sending one event at a time lets a test look at the state
    // between two of them.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    template <class T>
    void send(K kind, T payload) { send(ev::SessionEvent(kind, std::move(payload))); }
    void respond(uint64_t looted, uint8_t type, uint32_t money = 0, std::vector<LootItem> items = {}) {
        send(K::LootResponse, msg::loot::LootResponse{looted, type, money, std::move(items)});
    }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    // Swaps the list for an empty one, so keys are reported once and a later call starts afresh.
    std::vector<std::string> error_keys() {
        std::vector<std::string> out;
        for (const auto& e : std::exchange(res<quarnel_app::ui_action::UiErrorKeys>().errors, {})) out.emplace_back(e.key);
        return out;
    }
    std::vector<uint64_t> deselected() {
        std::vector<uint64_t> out;
        for (const auto* d : w.res<engine::Messages<quarnel_app::target::DeselectGuid>>()->read(deselect_cursor))
            out.push_back(d->guid);
        return out;
    }
    // A replicated object with the kind and, when given, the health the server sent.
    void spawn(uint64_t guid, qnet::EntityKind kind, std::optional<uint32_t> health) {
        std::vector<std::pair<uint16_t, uint32_t>> fields;
        // Health travels as field 22. Without a value the field is missing altogether, which is a
        // different case from a health of 0.
        if (health) fields.emplace_back(uint16_t{22}, *health);
        const auto e = w.spawn(qnet::NetEntity{kind, std::nullopt, 1.0f}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
        // The id index is what leads from a looted object's id to its entity, and with it to its
        // kind and health.
        res<qnet::GuidIndex>().map[guid] = e;
    }
};

LootItem item(uint8_t slot) { return LootItem{.entry = 100u + slot, .count = 1, .display_id = 7, .slot = slot}; }

// get() gives null for a command of another kind, so such a command is simply not a match. The
// released object is the command's first argument.
bool is_release_of(const qnet::ClientCommand& c, uint64_t guid) {
    const auto* args = c.get<CK::LootRelease>();
    return args && std::get<0>(*args) == guid;
}

// The latch holds the object the player asked to loot. A response opens the window if it names
// that object, or if no latch is set and its type may come unasked. Other responses are refused,
// and the server is told to release the object, except for type 0.
TEST(LootResponses, OpenOnTheLatchOrUnaskedAndAreAnsweredWithAReleaseOtherwise) {
    struct Case {
        const char* what;
        std::optional<uint64_t> latch;
        uint64_t looted;
        uint8_t type;
        bool opens;
        bool releases;
    };
    // The last case shows that the latch goes before the type: fishing may open unasked, but not
    // while the player waits for another object.
    const std::vector<Case> cases = {
        {"asked-for corpse", kBoar, kBoar, 1, true, false},
        {"fishing without a latch", std::nullopt, kBoar, 3, true, false},
        {"unasked type 1", std::nullopt, kBoar, 1, false, true},
        {"unasked type 0", std::nullopt, kBoar, 0, false, false},
        {"another object's latch", kWolf, kBoar, 3, false, true},
    };
    for (const auto& c : cases) {
        LootApp t;
        t.latch() = c.latch;
        t.respond(c.looted, c.type, 250, {item(0)});
        const auto sent = t.sent();
        EXPECT_EQ(t.state().looted.has_value(), c.opens) << c.what;
        if (c.opens) {
            // The latch is set even for the fishing case, which began without one, so an open
            // window and its latch name the same object.
            EXPECT_EQ(t.latch(), std::optional(c.looted)) << c.what << ": the latch stays while the window is open";
            EXPECT_EQ(t.state().fishing, c.type == 3) << c.what;
            EXPECT_EQ(t.state().money, 250u) << c.what;
            EXPECT_TRUE(sent.empty()) << c.what;
        } else {
            // In the last case the latch named the wolf and the response the boar. The latch goes
            // all the same, so the player's pending request is spent.
            EXPECT_EQ(t.latch(), std::nullopt) << c.what << ": a refusal clears the latch, whatever it named";
            ASSERT_EQ(sent.size(), c.releases ? 1u : 0u) << c.what;
            if (c.releases) {
                EXPECT_TRUE(is_release_of(sent[0], c.looted)) << c.what << " " << sent[0].debug();
            }
        }
    }
}

// The latch and the open window are separate: a refusal clears the first and leaves the second
// alone.
TEST(LootResponses, ARefusalNeverReplacesTheOpenWindowAndSpendsThePendingLatch) {
    LootApp t;
    t.latch() = kBoar;
    t.respond(kBoar, 1, 0, {item(0)});
    t.latch() = kWolf;  // the player asked for another corpse meanwhile
    // The chest is neither the latched object nor, at type 1, one that may open unasked.
    t.respond(kChest, 1);
    EXPECT_EQ(t.state().looted, std::optional(kBoar));
    EXPECT_EQ(t.latch(), std::nullopt);
    // The latch is already gone, so this type 1 response counts as unasked and is refused, and the
    // boar's window stays.
    t.respond(kWolf, 1);
    EXPECT_EQ(t.state().looted, std::optional(kBoar)) << "the wolf's own response now comes unasked";
    // With type 4 the same object opens without a latch and takes the place of the boar's window.
    t.respond(kWolf, 4);
    EXPECT_EQ(t.state().looted, std::optional(kWolf)) << "types 2 to 4 open unasked";
}

// Each code shows one key. A releasing code also means that the object will not be looted, so the
// latch and the items waiting on it are let go; codes 10, 12 and 13 leave both as they were.
TEST(LootErrors, ShowTheirKeyAndOnlyReleasingOnesDropTheLatchAndTheItemLocks) {
    struct Case {
        uint8_t code;
        const char* key;
        bool releases;
    };
    const std::vector<Case> cases = {
        {4, "ERR_LOOT_TOO_FAR", true},         {10, "ERR_LOOT_PLAYER_NOT_FOUND", false},
        {12, "ERR_LOOT_MASTER_INV_FULL", false}, {13, "ERR_LOOT_MASTER_UNIQUE_ITEM", false},
        {200, "ERR_LOOT_DIDNT_KILL", true},
    };
    for (const auto& c : cases) {
        LootApp t;
        t.latch() = kChest;
        // An item use that waits on the chest (a key opening it) locks its bag slot.
        t.res<quarnel_app::pending_item_ops::PendingItemOps>().add({{0, 3, kChest, 1}});
        t.send(K::LootError, msg::loot::LootError{kChest, c.code});
        EXPECT_EQ(t.error_keys(), std::vector<std::string>{c.key}) << int(c.code);
        EXPECT_EQ(t.latch().has_value(), !c.releases) << int(c.code);
        EXPECT_EQ(t.res<quarnel_app::pending_item_ops::PendingItemOps>().ops.empty(), c.releases) << int(c.code);
        // Dropping the operation is not enough: the freed bag slot must also be recorded here,
        // once, as a lock that was released.
        const auto& released = t.res<quarnel_app::pending_item_ops::LockTransitions>().released;
        EXPECT_EQ(released.size(), c.releases ? 1u : 0u) << int(c.code);
        EXPECT_FALSE(t.state().looted) << "an error opens no window";
        EXPECT_TRUE(t.sent().empty());
    }
    LootApp t;
    t.latch() = kBoar;
    // The latch is compared with the object the error names. Otherwise a late error about the
    // chest would cancel the request for the boar.
    t.send(K::LootError, msg::loot::LootError{kChest, 6});
    EXPECT_EQ(t.latch(), std::optional(kBoar)) << "an error for another object leaves the latch";
}

// The window counts as emptied when each slot is gone and no coins are left, in whichever order
// they go.
TEST(LootRemovals, SlotsAndCoinsEmptyTheWindowOnlyWhenTheLastGoes) {
    LootApp t;
    t.latch() = kBoar;
    t.respond(kBoar, 1, 5000, {item(0), item(1)});
    t.send(K::LootRemoved, msg::LootRemoved{1});
    // A repeated removal and one for slot 9, which this loot lacks, must both be ignored; counting
    // them could make the window look empty too early.
    t.send(K::LootRemoved, msg::LootRemoved{1});
    t.send(K::LootRemoved, msg::LootRemoved{9});
    t.send(K::LootMoneyNotify, msg::loot::LootMoneyNotify{5000});
    EXPECT_EQ(t.state().removed, std::vector<uint8_t>{1}) << "each slot once, unknown slots never";
    EXPECT_EQ(t.state().money, 5000u) << "the money notice only logs";
    // Both slots are now gone, but 5000 copper remains. The clear event below takes that away and
    // so empties the window.
    t.send(K::LootRemoved, msg::LootRemoved{0});
    EXPECT_FALSE(t.state().emptied) << "the coins still lie there";
    t.send(ev::SessionEvent(K::LootClearMoney));
    EXPECT_EQ(t.state().money, 0u);
    EXPECT_TRUE(t.state().had_money) << "row 1 stays the (now empty) coin row";
    EXPECT_TRUE(t.state().emptied);

    // Opening does not check for emptiness. A loot without items or coins stays open until an
    // event makes the handler look.
    LootApp empty;
    empty.latch() = kChest;
    empty.respond(kChest, 1);
    EXPECT_FALSE(empty.state().emptied);
    empty.send(ev::SessionEvent(K::LootClearMoney));
    EXPECT_TRUE(empty.state().emptied) << "an empty loot is emptied by its first removal or coin event";
}

// The server may send the candidates before or after the loot itself. An early list is held in
// last_master_list and moved over when a window opens.
TEST(LootMasterList, ALateListReplacesTheCandidatesAndAnEarlyOneBelongsToTheNextWindow) {
    LootApp t;
    t.send(K::LootMasterList, msg::loot::LootMasterList{{kSelf, kOther}});
    EXPECT_TRUE(t.state().candidates.empty()) << "no window yet";
    t.latch() = kBoar;
    t.respond(kBoar, 1, 0, {item(0)});
    EXPECT_EQ(t.state().candidates, (std::vector<uint64_t>{kSelf, kOther}));
    // The held list is used up by the opening, so the window after this one does not inherit it.
    EXPECT_TRUE(t.state().last_master_list.empty());
    t.send(K::LootMasterList, msg::loot::LootMasterList{{kOther}});
    EXPECT_EQ(t.state().candidates, std::vector<uint64_t>{kOther});
}

// The release closes whatever window is open. The selection is dropped just for a unit or player
// that is dead, as a living target or a chest should not be affected.
TEST(LootRelease, AnyReleaseClosesTheWindowAndDropsADeadUnitsSelection) {
    struct Case {
        const char* what;
        uint64_t looted;
        qnet::EntityKind kind;
        std::optional<uint32_t> health;
        bool deselects;
    };
    // A creature whose health was not sent counts as dead, just like one at 0; at 40 it keeps its
    // selection.
    const std::vector<Case> cases = {
        {"dead creature", kBoar, qnet::EntityKind::Unit, 0u, true},
        {"creature without health", kBoar, qnet::EntityKind::Unit, std::nullopt, true},
        {"living creature", kBoar, qnet::EntityKind::Unit, 40u, false},
        {"dead player", kOther, qnet::EntityKind::Player, 0u, true},
        {"chest", kChest, qnet::EntityKind::GameObject, std::nullopt, false},
    };
    for (const auto& c : cases) {
        LootApp t;
        t.spawn(c.looted, c.kind, c.health);
        t.latch() = c.looted;
        t.respond(c.looted, 1, 0, {item(0)});
        // This item operation waits on the looted object, while the release below names the wolf,
        // so it must still be there at the end.
        t.res<quarnel_app::pending_item_ops::PendingItemOps>().add({{0, 2, c.looted, 1}});
        // The server's answer names another object: the open window closes all the same.
        t.send(K::LootReleaseResponse, msg::loot::LootReleaseResponse{kWolf, 1});
        EXPECT_FALSE(t.state().looted) << c.what;
        EXPECT_EQ(t.latch(), std::nullopt) << c.what;
        // The deselect names the looted object and not the one in the server's answer.
        EXPECT_EQ(t.deselected(), c.deselects ? std::vector<uint64_t>{c.looted} : std::vector<uint64_t>{}) << c.what;
        EXPECT_EQ(t.res<quarnel_app::pending_item_ops::PendingItemOps>().ops.size(), 1u)
            << c.what << ": only the released object's item operations end";
        EXPECT_TRUE(t.sent().empty()) << c.what;
    }
    // The boar is dead and named by the release, but the window is what leads to the deselect, and
    // none is open.
    LootApp t;
    t.spawn(kBoar, qnet::EntityKind::Unit, 0u);
    t.send(K::LootReleaseResponse, msg::loot::LootReleaseResponse{kBoar, 1});
    EXPECT_TRUE(t.deselected().empty()) << "with no window open nothing is deselected";
}

// Neither verdict ends the request, so the latch must outlast both. The keys are kept in the order
// of the events.
TEST(LootFishing, VerdictsShowTheirKeysAndChangeNothingElse) {
    LootApp t;
    t.latch() = kBoar;
    t.send(ev::SessionEvent(K::FishNotHooked));
    t.send(ev::SessionEvent(K::FishEscaped));
    EXPECT_EQ(t.error_keys(), (std::vector<std::string>{"ERR_FISH_NOT_HOOKED", "ERR_FISH_ESCAPED"}));
    EXPECT_EQ(t.latch(), std::optional(kBoar));
}

// Pushes for the own player are queued as receipts, with the bag and slot turned into a container
// number for the interface. A push for anyone else adds neither a receipt nor a tutorial entry.
TEST(LootItemPushes, TheOwnPlayersPushesWaitWithTheirContainerAndTutorialTrigger) {
    LootApp t;
    t.w.init_resource<quarnel_app::tutorial::Tutorials>();
    const auto push = [&](uint64_t player, uint8_t bag, uint32_t slot) {
        msg::items::ItemPushResult p;
        p.player = player;
        p.from_creature = true;
        p.show_in_chat = true;
        p.bag_slot = bag;
        p.item_slot = slot;
        p.entry = 2589;
        p.count = 5;
        p.random_property = 12;
        p.suffix_factor = 3;
        t.send(K::ItemPushResult, p);
    };
    // Bag 255 means the item lies in no separate bag, and there the slot decides: slot 90 gives
    // container -2 and slot 30 gives 0. Bag 20 gives 21, whatever the slot.
    push(kSelf, 255, 90);
    push(kSelf, 20, 4);
    push(kSelf, 255, 30);
    push(kOther, 255, 30);
    std::vector<int64_t> containers;
    for (const auto& r : t.state().receives) containers.push_back(r.container);
    EXPECT_EQ(containers, (std::vector<int64_t>{-2, 21, 0})) << "another player's push is not ours";
    const auto& first = t.state().receives.front();
    // Compares the whole receipt, so the entry, count, random property and suffix factor are all
    // shown to arrive in their own fields.
    EXPECT_EQ(first, (loot::PendingReceive{-2, 2589, 5, 12, 3, 0, false, true, true}));
    EXPECT_EQ(t.res<quarnel_app::tutorial::Tutorials>().item_received.size(), 3u);
    // The tutorial gets the raw bag 20 and slot 4 from the server, not the container 21 worked out
    // for the interface.
    EXPECT_EQ(t.res<quarnel_app::tutorial::Tutorials>().item_received[1],
              (quarnel_app::tutorial::ItemReceived{2589, 20, 4}));

    // A receipt outlives the window; only the session's end drops it.
    t.latch() = kBoar;
    t.respond(kBoar, 1, 10, {item(0)});
    t.send(K::LootReleaseResponse, msg::loot::LootReleaseResponse{kBoar, 1});
    EXPECT_EQ(t.state().receives.size(), 3u);
}

// The end of the session clears more than a release does: the waiting receipts go as well, since
// nobody is left to show them to. No release is sent, as the connection is gone.
TEST(LootSession, TheEndClosesTheWindowDropsTheReceiptsAndTheLatch) {
    LootApp t;
    t.latch() = kBoar;
    t.respond(kBoar, 1, 10, {item(0)});
    t.send(K::LootMasterList, msg::loot::LootMasterList{{kSelf}});
    // A receipt is put in by hand, so that the check below has something to see dropped.
    t.state().receives.push_back(loot::PendingReceive{});
    t.send(ev::SessionEvent(K::Disconnected));
    EXPECT_FALSE(t.state().looted);
    EXPECT_TRUE(t.state().receives.empty());
    EXPECT_TRUE(t.state().candidates.empty());
    EXPECT_EQ(t.latch(), std::nullopt);
    EXPECT_TRUE(t.sent().empty()) << "a closed session hears nothing";
}

// The value is read as a number with blanks around it ignored, and anything but zero turns the
// setting on: "0.5" does, while "-0" and the word "off" do not.
TEST(LootSettings, TheTwoSettingsAreMirroredInAnyLetterCase) {
    struct Case {
        const char* name;
        const char* value;
        bool auto_loot, spam;
    };
    const std::vector<Case> cases = {
        {"AUTOLOOTDEFAULT", " 1 ", true, true}, {"autoLootDefault", "0", false, true},
        {"autolootdefault", "-0", false, true}, {"autoLootDefault", "off", false, true},
        {"showLootSpam", "0", false, false},    {"autoLootDefault", "0.5", true, true},
    };
    // Each row checks the setting it names; for showLootSpam the loop also makes sure that
    // auto-loot keeps the value set below.
    for (const auto& c : cases) {
        LootApp t;
        // Starts from true, so a value that means off has to change something to pass.
        t.res<loot::LootConfig>().auto_loot_default = true;
        t.w.trigger(quarnel_app::cvars::CvarChanged{c.name, "", c.value});
        if (std::string_view(c.name) == "showLootSpam") {
            EXPECT_EQ(t.res<loot::LootConfig>().show_loot_spam, c.spam) << c.name << "=" << c.value;
            EXPECT_TRUE(t.res<loot::LootConfig>().auto_loot_default) << "the other setting is left alone";
        } else {
            EXPECT_EQ(t.res<loot::LootConfig>().auto_loot_default, c.auto_loot) << c.name << "=" << c.value;
        }
    }
    // A setting that is not one of the two passes by without touching the default of false.
    LootApp t;
    t.w.trigger(quarnel_app::cvars::CvarChanged{"autoSelfCast", "", "1"});
    EXPECT_FALSE(t.res<loot::LootConfig>().auto_loot_default);
}

// Calls the function on a state and latch of its own, apart from those in the world. It returns
// the object whose window it closed, or nothing if none was open.
TEST(LootCloseInteraction, ReleasesTheOpenLootAndLetsGoOfItsLatchOnly) {
    LootApp t;
    auto& commands = t.res<qnet::NetCommands>();
    loot::LootState state;
    loot::LootLatch latch{kBoar};
    // The latch alone is not a window. It stands for a request still on its way, which closing
    // must not cancel.
    EXPECT_EQ(loot::close_interaction(state, latch, &commands), std::nullopt);
    EXPECT_EQ(latch.guid, std::optional(kBoar)) << "no window: nothing changes";
    EXPECT_TRUE(t.sent().empty());

    state.open(kChest, 1, 0, {item(0)});
    // Puts in a receipt to show that closing leaves it in the queue; items already received still
    // have to be reported.
    state.receives.push_back(loot::PendingReceive{});
    EXPECT_EQ(loot::close_interaction(state, latch, &commands), std::optional(kChest));
    EXPECT_EQ(latch.guid, std::optional(kBoar)) << "the latch named another object";
    EXPECT_FALSE(state.looted);
    EXPECT_EQ(state.receives.size(), 1u);
    const auto sent = t.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(is_release_of(sent[0], kChest)) << sent[0].debug();

    // Now the latch and the window name the same object, so both go. The command pointer may be
    // null: the window closes and the object is returned just the same.
    state.open(kBoar, 1, 0, {item(0)});
    EXPECT_EQ(loot::close_interaction(state, latch, nullptr), std::optional(kBoar));
    EXPECT_EQ(latch.guid, std::nullopt);
    EXPECT_TRUE(t.sent().empty()) << "without commands nothing is sent";
}

}  // namespace
}  // namespace interface_ui_loot_net_test_file
