// The away state: filling the AFK texts, mirroring the server's flag, clearing AFK on movement and
// the interface's AFK and DND sends, each with the line it shows and the text it sends.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/channel.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace ui_chat_away_test {
namespace {

using namespace quarnel_app::ui_chat::away;
using quarnel_app::bindings::BindingsState;
using quarnel_app::bindings::Input;
namespace net = quarnel_app::net;

// Has the same job as the host in the addon send tests. Each file wraps its own in a separately
// named namespace, so the two types do not clash when linked into one program.
struct StringsHost : quarnel_app_test::QuietScriptHost {
    std::map<std::string, std::string, std::less<>> strings = {
        {"CLEARED_AFK", "You are no longer AFK."},
        {"DEFAULT_AFK_MESSAGE", "Away from Keyboard"},
        {"MARKED_AFK_MESSAGE", "You are now AFK: %s"},
        {"CLEARED_DND", "You are no longer marked DND."},
        {"DEFAULT_DND_MESSAGE", "Do not Disturb"},
        {"MARKED_DND", "You are now DND: %s."},
    };
    // Returns nullopt for an absent name. The toggles depend on this: without the marked text they
    // show no line at all, which differs from showing an empty one.
    std::optional<std::string> global_string(std::string_view name) const override {
        auto it = strings.find(name);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
};

// The texts of the chat log's pending items, each of which must be a local system line.
std::vector<std::string> system_lines(const quarnel_app::ui_chat::feed::ChatLog& log) {
    namespace ui_chat = quarnel_app::ui_chat;
    std::vector<std::string> out;
    // An item that is not a system event fails the calling test but does not stop the loop, so the
    // texts gathered so far still appear in the comparison. The null check comes first because an
    // item may hold another alternative than Event.
    for (const auto& item : log.pending) {
        const auto* line = std::get_if<ui_chat::feed::pending::Event>(&item);
        EXPECT_TRUE(line && line->event.kind == ui_chat::event::ChatEventKind::System);
        if (line) out.push_back(line->event.text);
    }
    return out;
}

// Fills in the inputs that began this frame and leaves the held ones empty, which stands for a
// fresh key press.
BindingsState began(std::vector<Input> inputs) {
    BindingsState b;
    b.inputs_began = std::move(inputs);
    return b;
}

TEST(FillOne, FillsTheFirstPlaceholderOnly) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // The format is read from left to right, and "%%" is used up as one escaped percent sign. So
    // "%%s" gives "%s" with nothing filled in, while "100%% %s" gives "100% gone". Other
    // placeholders such as "%d", a percent sign at the end and a second "%s" are kept as they
    // stand.
    const std::vector<Case> cases = {
        {"AFK: %s", "AFK: gone"},          {"%s and %s", "gone and %s"}, {"100%% %s", "100% gone"},
        {"no placeholder", "no placeholder"}, {"%d %s", "%d gone"},         {"ends in %", "ends in %"},
        {"%%s", "%s"},                       {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fill_one(c.format, "gone"), c.expected) << c.format;
}

// The memo holds what the server last said and the mirror holds what the client believes, so the
// two may differ after a local change. The steps build on each other and cannot be reordered.
TEST(ReconcileAfkMirror, FollowsTheServerOnlyWhenItsAwayBusyOrGmBitsChange) {
    AfkMirror mirror;
    AfkMirrorMemo memo;
    reconcile(mirror, memo, kFlagAway);
    EXPECT_EQ(mirror.away, kFlagAway) << "the first flags are mirrored";

    mirror.away = 0;  // cleared locally
    // The away bit is still set on the server's side, but none of the watched bits changed since
    // the last call, so the mirror keeps its local 0. Without this rule, any unrelated flag update
    // would bring back an away state the player had just ended.
    reconcile(mirror, memo, kFlagAway | 0x20);
    EXPECT_EQ(mirror.away, 0u) << "an unrelated bit leaves the local change standing";

    reconcile(mirror, memo, kFlagAway | kFlagBusy | 0x20);
    EXPECT_EQ(mirror.away, kFlagAway) << "turning busy re-mirrors the away bit of the same update";

    // No flags means there is no player object, and the memo forgets what it saw. The next call
    // passes the same flags as before, which would count as unchanged if the memo still remembered
    // them.
    reconcile(mirror, memo, std::nullopt);
    EXPECT_FALSE(memo.seen);
    mirror.away = 0;
    reconcile(mirror, memo, kFlagAway | kFlagBusy | 0x20);
    EXPECT_EQ(mirror.away, kFlagAway) << "the next player object's first flags are mirrored again";
}

TEST(ReconcileAfkMirror, SystemReadsThePlayerObjectAndMarksTheMirrorOnlyWhenItChanges) {
    engine::App app;
    engine::World& w = app.world();
    app.init_resource<AfkMirror>();
    app.init_resource<AfkMirrorMemo>();
    app.add_systems(engine::Update, engine::system<&reconcile_afk_mirror>("test::reconcile_afk_mirror"));
    const auto flags = [](uint32_t f) {
        return net::ObjectStore{net::ObjectFields::from_pairs({{190, f}})};
    };
    // Spawned first and without the marker, so a system that simply took the first object would
    // read no away bit and fail the check after the update.
    w.spawn(flags(0x20));  // another player's object
    const engine::Entity me = w.spawn(flags(kFlagAway), net::SelfPlayer{});
    app.update();
    EXPECT_EQ(w.res<AfkMirror>()->away, kFlagAway);
    const auto marked = w.res_changed_tick<AfkMirror>();

    // Mutable access marks the mirror as changed by itself, so the tick to compare with is read
    // after this write. The next update must then leave both the value and the tick alone.
    w.res_mut<AfkMirror>()->away = 0;  // cleared by this client
    const auto cleared = w.res_changed_tick<AfkMirror>();
    app.update();
    EXPECT_EQ(w.res<AfkMirror>()->away, 0u);
    EXPECT_EQ(w.res_changed_tick<AfkMirror>(), cleared) << "an unchanged frame does not mark the mirror";
    EXPECT_GT(cleared, marked);

    // The update after the despawn gives the system a frame without a player, in which the memo
    // forgets. The new object carries the same flags as the old one, so its mirroring shows that
    // they are treated as the first ones again.
    w.despawn(me);
    app.update();
    EXPECT_FALSE(w.res<AfkMirrorMemo>()->seen);
    w.spawn(flags(kFlagAway), net::SelfPlayer{});
    app.update();
    EXPECT_EQ(w.res<AfkMirror>()->away, kFlagAway) << "a new player object is mirrored at once";
}

TEST(MovementClearsAfk, AutoClearAfkSettingDecides) {
    struct Case {
        std::optional<const char*> value;  // none: the setting is unknown
        bool clears;
    };
    // A value that reads as the number zero turns the clearing off, whatever its spelling or
    // surrounding spaces. Text that is not a number, an empty value and an unknown setting all
    // leave it on.
    const std::vector<Case> cases = {
        {"0", false}, {"0.0", false}, {" 0 ", false}, {"1", true}, {"yes", true}, {"", true}, {std::nullopt, true},
    };
    const StringsHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(missing)"));
        quarnel_app::cvars::Cvars cvars;
        const auto slot = cvars.slot("autoclearafk");
        ASSERT_TRUE(slot);
        // Erasing the name from the index makes the lookup fail, which stands for an unknown
        // setting. The slot has to be found before this, while the name is still there.
        if (c.value)
            cvars.rows[*slot].value = *c.value;
        else
            cvars.index.erase("autoclearafk");
        AfkMirror mirror{kFlagAway};
        const auto change = clear_on_movement(mirror, began({Input::MoveForward}), cvars, &host);
        EXPECT_EQ(change.has_value(), c.clears);
        EXPECT_EQ(mirror.is_away(), !c.clears);
        if (change) {
            // The first field is the line to show and the second the text to send. An empty text
            // is what tells the server that the player is back.
            EXPECT_EQ(*change, (AwayChange{"You are no longer AFK.", ""}));
        }
    }
}

TEST(MovementClearsAfk, OnlyMovementCommandsCount) {
    const quarnel_app::cvars::Cvars cvars;
    const StringsHost host;
    for (const Input i : {Input::MoveForward, Input::MoveBackward, Input::TurnLeft, Input::TurnRight,
                          Input::StrafeLeft, Input::StrafeRight, Input::Jump}) {
        // Made anew for each input, because a movement that counts clears the mirror and the next
        // input would then find nobody away.
        AfkMirror mirror{1};
        EXPECT_TRUE(clear_on_movement(mirror, began({i}), cvars, &host)) << static_cast<int>(i);
    }
    for (const Input i : {Input::TurnOrAction, Input::CameraOrSelectOrMove, Input::ToggleRun, Input::SitOrStand}) {
        AfkMirror mirror{1};
        EXPECT_FALSE(clear_on_movement(mirror, began({i}), cvars, &host)) << static_cast<int>(i);
        EXPECT_TRUE(mirror.is_away());
    }
    // Only the held list is filled here, so the key was pressed in an earlier frame. A player who
    // types the AFK command while still running therefore stays away until the next press.
    BindingsState held;
    held.inputs_held = {Input::MoveForward};
    AfkMirror mirror{1};
    EXPECT_FALSE(clear_on_movement(mirror, held, cvars, &host)) << "holding a key since before is no new movement";

    AfkMirror present;
    EXPECT_FALSE(clear_on_movement(present, began({Input::Jump}), cvars, &host)) << "not away: nothing";
    AfkMirror without_host{1};
    EXPECT_EQ(clear_on_movement(without_host, began({Input::Jump}), cvars, nullptr), (AwayChange{"", ""}))
        << "without the interface the line is empty but AFK still clears";
}

TEST(AwayToggles, AfkAndDndSendsShowAndSendWhatTheStateCallsFor) {
    StringsHost host;
    struct Case {
        const char* what;
        bool dnd;
        uint32_t state;  // the mirror's away value, or the player flags for DND
        const char* text;
        AwayChange expected;
        // The DND rows expect 0 throughout, since toggle_dnd takes the player's flags and has no
        // mirror to change.
        uint32_t away_after;
    };
    // A text sent while the state is already on replaces the message, but the two toggles show
    // this differently: AFK gives no line, while DND shows its marking line again with the new
    // text.
    const std::vector<Case> cases = {
        {"afk with the default", false, 0, "", {"You are now AFK: Away from Keyboard", "Away from Keyboard"}, 1},
        {"afk with a text", false, 0, "lunch", {"You are now AFK: lunch", "lunch"}, 1},
        {"afk again empty clears", false, 1, "", {"You are no longer AFK.", ""}, 0},
        {"afk again with a text", false, 1, "back soon", {std::nullopt, "back soon"}, 1},
        {"dnd with the default", true, 0, "", {"You are now DND: Do not Disturb.", "Do not Disturb"}, 0},
        {"dnd while busy, empty", true, kFlagBusy, "", {"You are no longer marked DND.", ""}, 0},
        {"dnd while busy, a text", true, kFlagBusy, "busy", {"You are now DND: busy.", "busy"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a DND row the state holds player flags, which do not belong in the mirror, so the
        // mirror starts at 0 there.
        AfkMirror mirror{c.dnd ? 0 : c.state};
        const AwayChange got = c.dnd ? toggle_dnd(c.state, c.text, &host) : toggle_afk(mirror, c.text, &host);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(mirror.away, c.away_after);
    }

    host.strings.clear();
    // The same mirror serves both AFK calls below: the first marks it and the second, again with
    // an empty text, clears it. A missing line is nullopt in the first case and an empty string in
    // the second.
    AfkMirror mirror;
    EXPECT_EQ(toggle_afk(mirror, "", &host), (AwayChange{std::nullopt, ""}))
        << "no marked text: no line, an empty default, still marked";
    EXPECT_TRUE(mirror.is_away());
    EXPECT_EQ(toggle_afk(mirror, "", &host), (AwayChange{"", ""})) << "clearing shows an empty line";
    EXPECT_EQ(toggle_dnd(kFlagBusy, "", nullptr), (AwayChange{"", ""}));
}

TEST(AfkCommand, IsAnAfkChatWithoutTargetOrLanguage) {
    // The sender is moved into the commands while the receiver stays here, so the test reads
    // exactly what send_afk put in.
    auto [tx, rx] = engine::unbounded<net::ClientCommand>();
    net::NetCommands commands{std::move(tx)};
    send_afk(&commands, "Away from Keyboard");
    send_afk(&commands, "");
    for (const char* text : {"Away from Keyboard", ""}) {
        auto sent = rx.try_recv();
        ASSERT_TRUE(sent);
        const auto* chat = sent->get<net::ClientCommandKind::Chat>();
        ASSERT_TRUE(chat) << net::to_string(sent->kind());
        // The fields are kind, target, text and language in that order. An AFK leaves the target
        // and the language unset.
        EXPECT_EQ(std::get<0>(*chat), net::ChatKind::Afk);
        EXPECT_FALSE(std::get<1>(*chat));
        EXPECT_EQ(std::get<2>(*chat), text);
        EXPECT_FALSE(std::get<3>(*chat));
    }
    EXPECT_FALSE(rx.try_recv());
    send_afk(nullptr, "dropped");  // no world connection: nothing to send through
}

// The system on a world with a stand-in interface and a command channel.
struct MovementWorld : ::testing::Test {
    engine::World w;
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
        engine::unbounded<net::ClientCommand>();
    // Refers to the receiver inside channel, so it has to be declared after it.
    engine::Receiver<net::ClientCommand>& sent = channel.second;
    // Registered before the constructor inserts the resources. That is enough because the system
    // does not run until a test calls frame().
    engine::SystemId run = w.register_system("movement_clears_afk", &movement_clears_afk);
    // Starts with the player away, so a test can go straight to the movement that should end it.
    MovementWorld() {
        w.insert_resource(net::NetCommands{channel.first});
        w.init_resource<BindingsState>();
        w.init_resource<quarnel_app::cvars::Cvars>();
        w.init_resource<quarnel_app::ui_chat::feed::ChatLog>();
        w.insert_resource(AfkMirror{kFlagAway});
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(std::make_shared<StringsHost>(), 1));
    }
    // Replaces the whole bindings state, so presses from the previous frame do not carry over,
    // then runs the system once by its id without an App or a schedule.
    void frame(std::vector<Input> pressed) {
        *w.res_mut<BindingsState>() = began(std::move(pressed));
        ASSERT_TRUE(w.run_system(run));
    }
    // Empties the channel, so each call covers the frames since the last one. A command that is
    // not an AFK chat fails the test.
    std::vector<std::string> afk_texts() {
        std::vector<std::string> out;
        while (auto command = sent.try_recv()) {
            const auto* chat = command->get<net::ClientCommandKind::Chat>();
            EXPECT_TRUE(chat && std::get<0>(*chat) == net::ChatKind::Afk) << net::to_string(command->kind());
            if (chat) out.push_back(std::get<2>(*chat));
        }
        return out;
    }
};

TEST_F(MovementWorld, MovingWhileAwayShowsTheLineAndSendsTheClearOnce) {
    frame({Input::TurnOrAction});
    const auto untouched = w.res_changed_tick<AfkMirror>();
    EXPECT_TRUE(w.res<AfkMirror>()->is_away());
    EXPECT_TRUE(afk_texts().empty());
    EXPECT_EQ(w.res_changed_tick<AfkMirror>(), untouched) << "a frame without movement does not mark the mirror";

    frame({Input::StrafeLeft});
    EXPECT_FALSE(w.res<AfkMirror>()->is_away());
    EXPECT_EQ(system_lines(*w.res<quarnel_app::ui_chat::feed::ChatLog>()),
              (std::vector<std::string>{"You are no longer AFK."}));
    // The one empty text is the message that ends the away state on the server.
    EXPECT_EQ(afk_texts(), (std::vector<std::string>{""}));

    // Jump counts as movement, but the mirror was already cleared by the strafe. Nothing in this
    // world empties the pending list, so its size stays at the one line from before.
    frame({Input::Jump});
    EXPECT_TRUE(afk_texts().empty()) << "no longer away: nothing more";
    EXPECT_EQ(w.res<quarnel_app::ui_chat::feed::ChatLog>()->pending.size(), 1u);
}

TEST_F(MovementWorld, WithoutInterfaceOrConnectionAfkStillClears) {
    // Both resources are gone before the system runs, so it has to treat each as optional: the
    // command is not sent, yet the mirror is still cleared and a line is still added to the log.
    w.remove_resource<quarnel_app::ui_script::InstalledHost>();
    w.remove_resource<net::NetCommands>();
    frame({Input::MoveForward});
    EXPECT_FALSE(w.res<AfkMirror>()->is_away());
    EXPECT_EQ(system_lines(*w.res<quarnel_app::ui_chat::feed::ChatLog>()), (std::vector<std::string>{""}))
        << "the line is empty without the interface's text";
}

}  // namespace
}  // namespace ui_chat_away_test
