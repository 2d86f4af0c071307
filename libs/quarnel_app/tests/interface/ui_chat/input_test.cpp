// The chat input drain over a real interface host: typed lines and the interface's chat requests
// to client commands, interface calls, requests for other game parts and System lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/core/channel.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/emotes.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/input.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/tests/interface/ui_chat/chat_probe.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/duel/state.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace interface_ui_chat_input_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace ui_chat = quarnel_app::ui_chat;
using ui_chat::commands::SlashCommands;

// The expected command texts print guids in decimal, so kBob, 0x22, appears in them as 34.
constexpr uint64_t kMe = 0x10;
constexpr uint64_t kBob = 0x22;

// The world that `drain_chat_input` runs in, with a real interpreter and a command channel whose
// receiving end stays here. A test queues typed lines or Lua calls, runs one `frame`, then reads
// the sent commands, shown lines or messages.
struct Drain {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Registered at the end of the constructor, once the resources and message types are in place.
    engine::SystemId system;
    engine::Entity me;

    Drain() {
        w.insert_resource(ui_chat::feed::ChatLog{});
        w.insert_resource(ui_chat::channels::ChannelState{});
        w.insert_resource(quarnel_app::creature_anim::PlaySeq{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(quarnel_app::target::Selection{});
        w.insert_resource(quarnel_app::names::NameCache{});
        w.insert_resource(quarnel_app::ui_party::GroupState{});
        w.insert_resource(quarnel_app::ui_action::UiErrorKeys{});
        w.add_message<quarnel_app::player::StandStateRequest>();
        w.add_message<quarnel_app::creature_anim::SheathRequest>();
        w.add_message<quarnel_app::creature_anim::EmoteAnim>();
        w.add_message<quarnel_app::target::TargetByNameRequest>();
        w.add_message<quarnel_app::target::AssistRequest>();
        w.add_message<quarnel_app::player::follow::FollowRequest>();
        // The table holds the host's own commands plus one text emote, so /wave works without
        // emote tables.
        SlashCommands table;
        for (const auto& row : ui_chat::commands::kHostCommands) table.insert(row.stem, row.family);
        table.insert("wave", ui_chat::commands::TextEmote{101});
        w.insert_resource(std::move(table));
        auto made = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(made.has_value());
        // The interpreter lives in the world as a non-send resource, where the system finds it;
        // `host` fetches it again on each call.
        w.insert_non_send_resource(std::move(*made));
        // Tests assign handlers such as SlashCmdList.FOO, and Lua raises an error on indexing a
        // nil global, so the table must exist first.
        lua("SlashCmdList = {}");
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::GlobalTransform{});
        // Bob is the one player whose name is known at the start, so a selected Bob can be turned
        // into a name without a server query.
        w.res_mut<quarnel_app::names::NameCache>()->insert_player(kBob, "Bob", std::nullopt);
        system = w.register_system("drain_chat_input", &ui_chat::input::drain_chat_input);
    }
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    // The assert ends just this helper, not the calling test, but the failure is recorded with the
    // Lua source.
    void lua(std::string_view source) { ASSERT_TRUE(host().run(source).has_value()) << source; }
    // A failed evaluation becomes the text "<error>", so a comparison fails with something
    // readable instead of an empty optional.
    std::string eval(std::string_view expression) { return host().eval_string(expression).value_or("<error>"); }
    // Only queues the line in the host; nothing happens to it until `frame` runs the system.
    void type(std::string line) { host().push_chat_input(std::move(line)); }
    void frame() { ASSERT_TRUE(w.run_system(system)); }

    // Empties the channel and turns each command into its debug text, so tests can compare kinds,
    // fields and order as strings. A second call sees just what was sent since.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    std::vector<std::string> shown() { return ui_chat::testing::take_shown(w); }
    template <class M>
    std::vector<M> messages() {
        return ui_chat::testing::all_messages<M>(w);
    }
};

TEST(ChatInput, TypedLinesBecomeClientCommands) {
    // Who is selected when the line is typed: nobody, a player with a known name, a creature, or a
    // player whose name is not cached.
    enum class Select : uint8_t { Nothing, Bob, Creature, Stranger };
    struct Case {
        const char* line;
        Select select;
        std::vector<std::string> want;
    };
    const std::string played = "PlayedTime";
    // Blanks around a plain line are cut, and a blank line sends nothing. /random passes 20 and 10
    // on unswapped. A typed name wins over the selection and may hold a blank, as in "Some Body".
    // /promote matches the roster without regard to case, but an unknown name such as Alice sends
    // nothing rather than fall back to the selected Bob. /reply sends nothing as nobody has
    // written yet.
    const Case cases[] = {
        {"   hello   ", Select::Nothing, {R"(Chat { kind: Say, target: None, text: "hello", language: Some(0) })"}},
        {"     ", Select::Nothing, {}},
        {"/random", Select::Nothing, {"RandomRoll { min: 1, max: 100 }"}},
        {"/random 20 10", Select::Nothing, {"RandomRoll { min: 20, max: 10 }"}},
        {"/played", Select::Nothing, {played}},
        {"/list_channel Trade", Select::Nothing, {R"(ChannelList { name: "Trade" })"}},
        {"/invite Some Body", Select::Creature, {R"(GroupInvite { name: "Some Body" })"}},
        {"/invite", Select::Nothing, {}},
        {"/invite", Select::Creature, {}},
        {"/invite", Select::Bob, {R"(GroupInvite { name: "Bob" })"}},
        // A player whose name is not known yet: asked of the server, nothing else for now.
        {"/invite", Select::Stranger, {"NameQuery { guid: 51 }"}},
        {"/uninvite", Select::Bob, {R"(GroupUninvite { name: "Bob" })"}},
        {"/promote bOB", Select::Nothing, {"GroupSetLeader { guid: 34 }"}},
        {"/promote", Select::Bob, {"GroupSetLeader { guid: 34 }"}},
        {"/promote Alice", Select::Bob, {}},
        {"/reply hi", Select::Nothing, {}},
        {"/wave", Select::Nothing, {"TextEmote { text_id: 101, target: 0 }"}},
        {"/wave", Select::Bob, {"TextEmote { text_id: 101, target: 34 }"}},
        {"/wave %t", Select::Bob, {"TextEmote { text_id: 101, target: 34 }"}},
    };
    for (const Case& c : cases) {
        // A fresh world for each row keeps selections, name queries and sent commands from leaking
        // into the next.
        Drain d;
        // /promote sends a guid, and this roster entry is where "bOB" can be matched to 34.
        d.w.res_mut<quarnel_app::ui_party::GroupState>()->roster.push_back({"Bob", kBob, 1, 0});
        auto& selection = *d.w.res_mut<quarnel_app::target::Selection>();
        if (c.select == Select::Bob) selection.target = kBob;
        // This guid stands for a creature, which cannot be invited, so a bare /invite must send
        // nothing.
        if (c.select == Select::Creature) selection.target = 0xF130000000000042ull;
        // 0x33 is 51 in decimal and has no entry in the name cache, which leads to the NameQuery
        // row.
        if (c.select == Select::Stranger) selection.target = 0x33;
        d.type(c.line);
        d.frame();
        EXPECT_EQ(d.sent(), c.want) << c.line;
    }
}

TEST(ChatInput, PlainLinesGoOutBeforeTheWorkList) {
    Drain d;
    // The command is typed between two plain lines to show that the order is not kept: both plain
    // lines are sent while the queue is read, and /played waits for the work list.
    d.type("one");
    d.type("/played");
    d.type("two");
    d.frame();
    EXPECT_EQ(d.sent(), (std::vector<std::string>{R"(Chat { kind: Say, target: None, text: "one", language: Some(0) })",
                                                  R"(Chat { kind: Say, target: None, text: "two", language: Some(0) })",
                                                  "PlayedTime"}));
}

TEST(ChatInput, WithoutAWorldConnectionNothingIsSentOrShown) {
    Drain d;
    // Removing the resource is how the world looks without a connection; the system must cope with
    // its absence and still run to the end.
    d.w.remove_resource<qnet::NetCommands>();
    d.type("hello");
    d.type("/played");
    d.frame();
    // Typed lines are dropped silently: the player gets no System line about it.
    EXPECT_TRUE(d.shown().empty());
}

TEST(ChatInput, TheInterfacesRequestsAreCarriedOutBeforeTypedLines) {
    Drain d;
    // These calls only queue requests in the host. They are sent in the order of the calls and
    // ahead of the typed line.
    d.lua("RandomRoll(3, 9) UninviteByName('Zed') DoEmote('wave')");
    d.type("/played");
    d.frame();
    // Without emote tables DoEmote finds no row and is dropped.
    EXPECT_EQ(d.sent(), (std::vector<std::string>{"RandomRoll { min: 3, max: 9 }", R"(GroupUninvite { name: "Zed" })",
                                                  "PlayedTime"}));
}

TEST(ChatInput, UnknownWordsGoToTheInterfacesSlashCommandsThenTheHelpText) {
    Drain d;
    // The handler stores its argument in a Lua global so that the test can read it back through
    // `eval`.
    d.lua("SLASH_FOO1 = '/foo' SlashCmdList.FOO = function(msg) seen = msg end");
    // The word matches SLASH_FOO1 in spite of its case. The blanks around the argument are cut but
    // the two inside it stay, giving "a  b".
    d.type("/FOO  a  b ");
    d.type("/bar x");
    d.frame();
    EXPECT_EQ(d.eval("seen"), "a  b");
    EXPECT_TRUE(d.shown().empty()) << "no HELP_TEXT_SIMPLE defined";

    // The help text is looked up when it is needed, so defining it between two frames is enough to
    // make it appear.
    d.lua("HELP_TEXT_SIMPLE = 'Type /help for help.'");
    d.type("/bar x");
    d.type("/join");  // a missing required argument
    d.frame();
    // An unknown word and a known command without its required argument end in the same help line,
    // one for each typed line.
    EXPECT_EQ(d.shown(), (std::vector<std::string>{"Type /help for help.", "Type /help for help."}));
}

TEST(ChatInput, HelpAndMacroHelpShowTheirLines) {
    Drain d;
    // LINE2 is left undefined to show that a gap is skipped without ending the list, and LINE6 is
    // defined to show that the output stops at the fifth line.
    d.lua("MACRO_HELP_TEXT_LINE1 = 'one' MACRO_HELP_TEXT_LINE3 = 'three' MACRO_HELP_TEXT_LINE4 = 'four' "
          "MACRO_HELP_TEXT_LINE5 = 'five' MACRO_HELP_TEXT_LINE6 = 'six'");
    d.type("/macrohelp");
    d.frame();
    EXPECT_EQ(d.shown(), (std::vector<std::string>{"one", "three", "four", "five"}));
    d.type("/help");
    d.frame();
    // Copied into a vector because `shown` returns one and the comparison needs the same type.
    const std::vector<std::string> help(ui_chat::host_commands::kHelpLines.begin(),
                                        ui_chat::host_commands::kHelpLines.end());
    EXPECT_EQ(d.shown(), help);
}

TEST(ChatInput, ScriptsRunInTheInterfaceAndTheirErrorsAreShown) {
    Drain d;
    d.lua("SlashCmdList.WHO = function(msg) who = msg end");
    // Quotes and a backslash would break a call built by pasting the text into Lua source, so they
    // must reach the handler unchanged.
    d.type("/who say \"hi\" \\o/");
    d.type("/script scripted = 1 + 1");
    // Level 0 makes Lua's `error` leave out the position, so the shown line is exactly "boom". The
    // failure must not stop the frame or undo the earlier script.
    d.type("/script error('boom', 0)");
    d.frame();
    EXPECT_EQ(d.eval("who"), "say \"hi\" \\o/");
    EXPECT_EQ(d.eval("scripted"), "2");
    EXPECT_EQ(d.shown(), (std::vector<std::string>{"boom"}));
}

// The channel name reaches the interface's JOIN and LEAVE handlers byte for byte.
TEST(ChatInput, JoinAndLeaveHandTheInterfaceTheExactName) {
    Drain d;
    d.lua("SlashCmdList.JOIN = function(t) joined = t end SlashCmdList.LEAVE = function(t) left = t end");
    // The literal is split after \0 because "\07" would be read as a single octal escape. The
    // length is passed because a plain C string would end at the zero byte; the 7 bytes are a,
    // zero, 7, 0x01, z, a quote and a backslash.
    const std::string odd = std::string("a\0" "7\x01z\"\\", 7);
    // The name ends at the first blank. The rest is the password: its outer blanks are cut, its
    // inner ones stay, and a single blank joins it to the name, giving the name followed by "
    // secret  word".
    d.type("/join " + odd + "  secret  word ");
    d.type("/leave " + odd);
    d.frame();
    // Read without `eval`, so a failed evaluation stops the test at the assert below instead of
    // being compared as text.
    auto joined = d.host().eval_string("joined");
    auto left = d.host().eval_string("left");
    ASSERT_TRUE(joined && left);
    EXPECT_EQ(*joined, odd + " secret  word");
    EXPECT_EQ(*left, odd);
    // Without a password the handler must get the bare name, as a trailing blank would be part of
    // the text it has to split.
    d.type("/join Trade");
    d.frame();
    EXPECT_EQ(d.eval("joined"), "Trade") << "no trailing blank without a password";
}

TEST(ChatInput, TargetAssistAndFollowBecomeRequests) {
    Drain d;
    // The selection gives the bare forms of these commands something to work on.
    d.w.res_mut<quarnel_app::target::Selection>()->target = kBob;
    d.type("/target");
    d.type("/target Alice");
    d.type("/assist");
    d.type("/assist Alice");
    d.type("/follow");
    d.type("/follow target");
    d.frame();
    std::vector<std::string> targets;
    for (const auto& r : d.messages<quarnel_app::target::TargetByNameRequest>()) targets.push_back(r.name);
    // A bare /target is turned into the name of the selected player before the request is made.
    EXPECT_EQ(targets, (std::vector<std::string>{"Bob", "Alice"}));
    std::vector<std::optional<std::string>> assists;
    for (const auto& r : d.messages<quarnel_app::target::AssistRequest>()) assists.push_back(r.name);
    // A bare /assist carries no name at all, unlike /target, so the receiver of the request has to
    // settle whom it means.
    EXPECT_EQ(assists, (std::vector<std::optional<std::string>>{std::nullopt, "Alice"}));
    using Kind = quarnel_app::player::follow::FollowRequest::Kind;
    std::vector<std::pair<Kind, std::string>> follows;
    for (const auto& r : d.messages<quarnel_app::player::follow::FollowRequest>()) follows.emplace_back(r.kind, r.text);
    // Both requests carry the text "target", and just the kind tells them apart: a bare /follow
    // means the selected unit, while a typed word is taken as a player's name, even this one.
    EXPECT_EQ(follows, (std::vector<std::pair<Kind, std::string>>{{Kind::Token, "target"}, {Kind::Name, "target"}}));
}

TEST(ChatInput, SessionDuelAndPvpRequestsAreQueuedIntoTheHost) {
    Drain d;
    // /duel takes its opponent from the selection, so Bob must be selected for the Start request
    // to carry his name.
    d.w.res_mut<quarnel_app::target::Selection>()->target = kBob;
    d.type("/duel");
    d.type("/duel_cancel");
    d.type("/pvp");
    d.type("/logout");
    d.frame();
    using quarnel_ui::script::duel::DuelRequest;
    // These commands are queued in the host, as the interface's own calls are, and do not go to
    // the command channel. A cancel needs no opponent and leaves the name empty.
    EXPECT_EQ(d.host().take_duel_requests(), (std::vector<DuelRequest>{{DuelRequest::Kind::Start, "Bob"},
                                                                       {DuelRequest::Kind::Cancel, ""}}));
    EXPECT_EQ(d.host().take_pvp_toggles(), 1u);
    EXPECT_EQ(d.host().take_session_requests(),
              (std::vector<quarnel_ui::script::session::SessionRequest>{
                  quarnel_ui::script::session::SessionRequest::Logout}));
}

TEST(ChatInput, ConsoleLinesRunWithTheWorldAndShowTheirOutput) {
    Drain d;
    // A command that does not exist is enough here: the reply proves that the line reached the
    // console and that its output came back to the chat. Only the first word, 'nosuch', is named
    // in it.
    d.lua("ConsoleExec('nosuch thing')");
    d.frame();  // applies the system's queued world commands
    EXPECT_EQ(d.shown(),
              (std::vector<std::string>{"console: 'nosuch' is not a command or a CVar (`help` lists the commands)"}));
}

TEST(ChatInput, InstrumentWordsRunTheirInstrumentsWithTheWorld) {
    Drain d;
    // Ties the typed word to an instrument, which needs the whole world and not just the chat
    // resources.
    d.w.res_mut<SlashCommands>()->insert("partytest", ui_chat::commands::Instrument::PartyTest);
    d.type("/partytest");
    d.frame();
    EXPECT_TRUE(d.shown().empty());
    // The fixture starts with an empty roster, so the four members can only come from the
    // instrument.
    EXPECT_EQ(d.w.res<quarnel_app::ui_party::GroupState>()->roster.size(), 4u) << "the test party is installed";
}

TEST(ChatInput, ChannelFunctionsSendTheirCommandsAndListTheSlots) {
    Drain d;
    auto& state = *d.w.res_mut<ui_chat::channels::ChannelState>();
    // The middle slot is empty on purpose. Slots are numbered by position, so Trade stays number 3
    // in the list and the gap is not closed.
    state.slots = {ui_chat::channels::ChannelSlot{"General"}, std::nullopt, ui_chat::channels::ChannelSlot{"Trade"}};
    state.custom = {"Mine"};
    // A number is looked up as a slot: '3' leaves Trade, while '7' has no slot and sends nothing.
    // Any other text is sent as written, so 'mine' goes out in lower case.
    d.lua("ListChannels() JoinChannelByName('Mine', 'pw') LeaveChannelByName('3') LeaveChannelByName('7') "
          "LeaveChannelByName('mine') ListChannelByName('Trade') DisplayChannelOwner('Mine') "
          "SetChannelOwner('Mine', 'Bob') SetChannelPassword('Mine', 'new') ChannelBan('Mine', 'Bob') "
          "ChannelInvite('Mine', 'Bob') ChannelKick('Mine', 'Bob') ChannelModerator('Mine', 'Bob') "
          "ChannelUnmoderator('Mine', 'Bob') ChannelMute('Mine', 'Bob') ChannelUnmute('Mine', 'Bob') "
          "ChannelUnban('Mine', 'Bob') ChannelModerate('Mine') ChannelToggleAnnouncements('Mine')");
    d.frame();
    EXPECT_EQ(d.shown(), (std::vector<std::string>{"Channels: 1. General, 3. Trade"}));
    // Nineteen calls give seventeen commands: ListChannels answers with a shown line and the leave
    // for slot 7 is dropped. The rest keep the order of the calls.
    EXPECT_EQ(d.sent(), (std::vector<std::string>{
                            R"(JoinChannel { name: "Mine", password: "pw" })",
                            R"(LeaveChannel { name: "Trade" })",
                            R"(LeaveChannel { name: "mine" })",
                            R"(ChannelList { name: "Trade" })",
                            R"(ChannelOwner { name: "Mine" })",
                            R"(ChannelSetOwner { name: "Mine", player: "Bob" })",
                            R"(ChannelPassword { name: "Mine", password: "new" })",
                            R"(ChannelBan { name: "Mine", player: "Bob" })",
                            R"(ChannelInvite { name: "Mine", player: "Bob" })",
                            R"(ChannelKick { name: "Mine", player: "Bob" })",
                            R"(ChannelModerator { name: "Mine", player: "Bob" })",
                            R"(ChannelUnmoderator { name: "Mine", player: "Bob" })",
                            R"(ChannelMute { name: "Mine", player: "Bob" })",
                            R"(ChannelUnmute { name: "Mine", player: "Bob" })",
                            R"(ChannelUnban { name: "Mine", player: "Bob" })",
                            R"(ChannelModerate { name: "Mine" })",
                            R"(ChannelAnnouncements { name: "Mine" })",
                        }));
    // The custom entry "Mine" is removed by leaving 'mine', so this comparison ignores case.
    EXPECT_TRUE(d.w.res<ui_chat::channels::ChannelState>()->custom.empty()) << "left by hand";
    // With no slots left, the same call takes its other branch and shows a sentence instead of an
    // empty list.
    d.w.res_mut<ui_chat::channels::ChannelState>()->slots.clear();
    d.lua("ListChannels()");
    d.frame();
    EXPECT_EQ(d.shown(), (std::vector<std::string>{"You are not in any channels."}));
}

// The emote tables: /sit (86) sits down, /dance (34) plays animation 60 but not while moving, /bow
// (88) plays animation 70, and text emote 50 names no emote.
quarnel_app::sound::emote::EmoteSounds emote_tables() {
    quarnel_app::sound::emote::EmoteSounds sounds;
    auto& c = sounds.catalog;
    // The tokens are in upper case while the tests call DoEmote('sit'), so the lookup must ignore
    // case.
    c.text_ids = {{"SIT", 86}, {"DANCE", 34}, {"BOW", 88}, {"BLANK", 50}};
    // Maps a text emote to its emote; 0 means that there is none, which is the case for 50.
    c.text_emotes = {{86, 13}, {34, 10}, {88, 11}, {50, 0}};
    // Only emote 10, the dance, carries the flag that forbids it while moving, so the bow serves
    // as the counterexample.
    c.flags = {{13, 0}, {10, ui_chat::emotes::kEmoteNotMoving}, {11, 0}};
    // Emote 13 has no row here, so /sit changes the stand state without playing an animation.
    c.animations = {{10, 60}, {11, 70}};
    // This row and the parameter below make emote 13 a state emote: the tests expect stand state 1
    // from it.
    c.special_procs = {{13, 1}};
    c.special_params = {{13, 1}};
    return sounds;
}

// Adds what emotes need to the base fixture: the tables, the four slash words, and the components
// read from the player.
struct EmoteDrain : Drain {
    EmoteDrain() {
        w.insert_resource(emote_tables());
        auto& table = *w.res_mut<SlashCommands>();
        table.insert("sit", ui_chat::commands::TextEmote{86});
        table.insert("dance", ui_chat::commands::TextEmote{34});
        table.insert("blank", ui_chat::commands::TextEmote{50});
        table.insert("bow", ui_chat::commands::TextEmote{88});
        w.insert(me, qnet::ObjectStore{qnet::ObjectFields::from_pairs({})});
        w.insert(me, quarnel_app::creature_anim::MovementState{});
        // Bob gets an entity of his own here; the base fixture knows him by the name cache alone.
        w.spawn(qnet::Guid{kBob}, engine::GlobalTransform{});
    }
    // Inserting the component again replaces the earlier one, so a test can start and stop the
    // player between frames.
    void move(uint32_t flags) { w.insert(me, quarnel_app::creature_anim::MovementState{0, 0, flags}); }
    // Reduces the requests to their state numbers, so that a test can compare them with a plain
    // list.
    std::vector<uint8_t> stands() {
        std::vector<uint8_t> out;
        for (const auto& m : messages<quarnel_app::player::StandStateRequest>()) out.push_back(m.state);
        return out;
    }
    std::vector<uint16_t> anims() {
        std::vector<uint16_t> out;
        for (const auto& m : messages<quarnel_app::creature_anim::EmoteAnim>()) out.push_back(m.anim);
        return out;
    }
};

TEST(ChatInputEmotes, AStateEmoteSitsTheSheathedPlayerDownAndGoesOut) {
    EmoteDrain d;
    // The typed line is queued first, yet its command goes out second, since the interface's
    // requests are carried out before typed lines. That is why target 34 comes before target 0 in
    // the check below.
    d.type("/sit");
    d.lua("DoEmote('sit', 'Bob')");
    d.frame();
    // Both ways in, the typed word and DoEmote, must lead to the same request for stand state 1.
    EXPECT_EQ(d.stands(), (std::vector<uint8_t>{1, 1}));
    EXPECT_TRUE(d.anims().empty());
    // Each of the two emotes also asks for the weapons to be put away.
    EXPECT_EQ(d.messages<quarnel_app::creature_anim::SheathRequest>().size(), 2u);
    EXPECT_EQ(d.sent(), (std::vector<std::string>{"TextEmote { text_id: 86, target: 34 }",
                                                  "TextEmote { text_id: 86, target: 0 }"}));
}

TEST(ChatInputEmotes, AnEmoteRefusedWhileMovingRaisesTheErrorAndSendsNothing) {
    EmoteDrain d;
    // Sets a movement bit, which together with the dance's flag causes the refusal.
    d.move(0x1);
    d.type("/dance");
    d.frame();
    EXPECT_TRUE(d.sent().empty());
    // The refusal is reported as an error key, not as a chat line, and the server hears nothing of
    // the emote.
    EXPECT_EQ(quarnel_app::ui_action::testing::keys_of(*d.w.res<quarnel_app::ui_action::UiErrorKeys>()),
              (std::vector<std::string>{"ERR_NOEMOTEWHILERUNNING"}));

    d.move(0x0);  // standing: no movement bit, so no animation either
    // The typed name selects the target here: nothing is selected, yet the command carries Bob's
    // guid, 34.
    d.type("/dance Bob");
    d.frame();
    EXPECT_EQ(d.sent(), (std::vector<std::string>{"TextEmote { text_id: 34, target: 34 }"}));
    EXPECT_TRUE(d.anims().empty());

    d.move(0x1);
    // The bow has no flag against moving, so the same movement bit that stopped the dance lets it
    // through: text emote 88 leads to emote 11 and animation 70.
    d.type("/bow");
    d.frame();
    EXPECT_EQ(d.anims(), (std::vector<uint16_t>{70}));
    EXPECT_EQ(d.sent(), (std::vector<std::string>{"TextEmote { text_id: 88, target: 0 }"}));
}

TEST(ChatInputEmotes, AnEmoteWithoutAnEmoteRowGoesOutOnlyWithoutTheTables) {
    EmoteDrain d;
    // With the tables loaded, text emote 50 leads to emote 0, and the line is dropped without a
    // command.
    d.type("/blank");
    d.frame();
    EXPECT_TRUE(d.sent().empty());
    // Without the tables nothing can show that 50 has no emote, so the id goes to the server as it
    // stands.
    d.w.remove_resource<quarnel_app::sound::emote::EmoteSounds>();
    d.type("/blank");
    d.frame();
    EXPECT_EQ(d.sent(), (std::vector<std::string>{"TextEmote { text_id: 50, target: 0 }"}));
}

}  // namespace
}  // namespace interface_ui_chat_input_test_file
