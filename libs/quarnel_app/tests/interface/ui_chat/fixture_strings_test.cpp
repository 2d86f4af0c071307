// The fixture installation's interface strings as the chat side reads them: its slash table has a
// word for every host command family and its emote words lead to EmotesText rows, and every line
// the chat side composes from a global fills all its slots with the values the code passes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_formats/emotes.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"
#include "tests/fixtures/installation/flavour_tables.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"
#include "tests/fixtures/installation/global_strings_files.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_chat_fixture_strings_test_file {

namespace {

namespace commands = quarnel_app::ui_chat::commands;
namespace frames = quarnel_app::ui_chat::frames;
namespace inst = quarnel_fixtures::installation;
using quarnel_app::ui_chat::event::ChatEvent;
using quarnel_app::ui_chat::event::ChatEventKind;
using quarnel_ui::strings::Arg;

std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// An interpreter holding what the boot interpreter takes from the fixture: all of GlobalStrings.lua
// and the emote token lines of ChatFrame.lua.
quarnel_ui::script::UiScript fixture_host() {
    auto vm = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(vm.has_value());
    for (const auto& [path, bytes] : inst::global_string_files()) {
        const std::string text = text_of(bytes);
        const bool chat_frame = path.ends_with("ChatFrame.lua");
        auto ran = vm->run(chat_frame ? quarnel_app::ui_script::lifecycle::emote_token_lines(text).chunk : text);
        EXPECT_TRUE(ran.has_value()) << path << ": " << (ran ? "" : ran.error().message);
    }
    return std::move(*vm);
}

quarnel_formats::emotes::EmoteSoundCatalog fixture_emotes() {
    quarnel_fixtures::MemoryChain chain(inst::flavour_tables());
    auto catalog = quarnel_formats::emotes::load_emote_sound_catalog(chain.chain());
    EXPECT_TRUE(catalog.has_value()) << (catalog ? "" : catalog.error().to_string());
    return catalog ? std::move(*catalog) : quarnel_formats::emotes::EmoteSoundCatalog{};
}

// No conversion left: every '%' of a filled line is a doubled one from the template.
bool fully_filled(std::string_view line) { return line.find('%') == std::string_view::npos; }

TEST(ChatFixtureStrings, SlashTableHasEveryHostFamilyAndEmoteWordsNameTheirRows) {
    auto host = fixture_host();
    const auto emotes = fixture_emotes();
    commands::TableCounts counts;
    const commands::SlashCommands table = commands::build_table(
        [&](std::string_view name) { return quarnel_ui::strings::global(host.lua(), name); },
        [&](std::string_view token) { return emotes.text_id(token); }, &counts);
    for (const commands::HostCommandRow& row : commands::kHostCommands) {
        auto word = quarnel_ui::strings::global(host.lua(), fmt::format("SLASH_{}1", row.stem));
        ASSERT_TRUE(word.has_value()) << "no word for SLASH_" << row.stem;
        EXPECT_EQ(table.lookup(word->substr(1)), commands::Command(row.family))
            << *word << " does not lead to its family (taken by an earlier one?)";
    }
    struct Emote {
        std::string_view word;
        uint32_t text_emote;
    };
    const Emote words[] = {{"wave", inst::kWaveTextEmote}, {"hail", inst::kWaveTextEmote},
                           {"cheer", inst::kCheerTextEmote}, {"bow", inst::kBowTextEmote},
                           {"aye", inst::kNodTextEmote},   {"shrug", inst::kShrugTextEmote}};
    for (const Emote& e : words)
        EXPECT_EQ(table.lookup(e.word), commands::Command(commands::TextEmote{e.text_emote})) << e.word;
    EXPECT_EQ(counts.emote_aliases, 8u);
    // The boot interpreter's sentinel stays where it looks for it.
    EXPECT_EQ(quarnel_ui::strings::global(host.lua(), "EMOTE87_TOKEN"), "SIT");
}

// The channel notices, the spoken kinds and the list and ignore lines as they go to the chat log.
TEST(ChatFixtureStrings, EveryChatLineOfTheLogFillsItsSlots) {
    auto host = fixture_host();
    frames::ChatWindows windows;
    std::vector<ChatEvent> lines;
    for (uint8_t notice = 2; notice <= 31; ++notice) {
        if (notice == 12) continue;
        auto line = quarnel_app::ui_chat::feed::notice_event(notice, "Commons - Vale", "Ann", "Bo");
        ASSERT_TRUE(line.has_value()) << int(notice);
        lines.push_back(*line);
    }
    // A renamed slot's join and a suspended slot's leave have their own notices.
    using quarnel_app::ui_chat::event::SlotState;
    for (auto [notice, state] : {std::pair{uint8_t{2}, SlotState::Renamed}, std::pair{uint8_t{3}, SlotState::Suspended}}) {
        auto line = quarnel_app::ui_chat::feed::notice_event(notice, "Commons - Vale", std::nullopt, std::nullopt);
        ASSERT_TRUE(line.has_value());
        line->slot_state = state;
        lines.push_back(*line);
    }
    const ChatEventKind spoken[] = {
        ChatEventKind::Say,        ChatEventKind::Party,          ChatEventKind::Raid,
        ChatEventKind::Guild,      ChatEventKind::Officer,        ChatEventKind::Yell,
        ChatEventKind::Whisper,    ChatEventKind::WhisperInform,  ChatEventKind::Emote,
        ChatEventKind::MonsterSay, ChatEventKind::MonsterYell,    ChatEventKind::MonsterWhisper,
        ChatEventKind::Channel,    ChatEventKind::ChannelJoin,    ChatEventKind::ChannelLeave,
        ChatEventKind::Afk,        ChatEventKind::Dnd,            ChatEventKind::RaidLeader,
        ChatEventKind::RaidWarning, ChatEventKind::Filtered,      ChatEventKind::Battleground,
        ChatEventKind::BattlegroundLeader};
    for (ChatEventKind kind : spoken) {
        ChatEvent line = ChatEvent::text_only(kind, "at 100% now");
        line.sender = "Ann";
        lines.push_back(line);
        // Every pattern puts the speaker somewhere, and the flags have their texts.
        EXPECT_NE(frames::get_pattern(kind, host).find("%s"), std::string::npos)
            << quarnel_app::ui_chat::event::event_name(kind);
    }
    for (std::string_view flag : {"AFK", "DND", "GM"}) {
        ChatEvent line = ChatEvent::text_only(ChatEventKind::Say, "hello");
        line.sender = "Ann";
        line.flags = std::string(flag);
        const auto text = frames::log_text(host, windows, line);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->starts_with("<")) << flag << ": " << *text;
    }
    // A monster emote names its speaker in its own text.
    ChatEvent growl = ChatEvent::text_only(ChatEventKind::MonsterEmote, "%s growls.");
    growl.sender = "Wolf";
    EXPECT_EQ(frames::log_text(host, windows, growl), "Wolf growls.");
    ChatEvent list = ChatEvent::text_only(ChatEventKind::ChannelList, "Ann, Bo");
    list.channel = "Commons - Vale";
    lines.push_back(list);
    ChatEvent ignored = ChatEvent::text_only(ChatEventKind::Ignored, "");
    ignored.sender = "Ann";
    lines.push_back(ignored);

    for (const ChatEvent& line : lines) {
        const auto text = frames::log_text(host, windows, line);
        ASSERT_TRUE(text.has_value()) << "no line for " << line.debug_form();
        EXPECT_FALSE(text->empty()) << line.debug_form();
        std::string unpercented = *text;
        for (size_t at; (at = unpercented.find("100%")) != std::string::npos;) unpercented.erase(at, 4);
        EXPECT_TRUE(fully_filled(unpercented)) << *text << " for " << line.debug_form();
        const bool names_channel = line.kind == ChatEventKind::ChannelNotice ||
                                   line.kind == ChatEventKind::ChannelNoticeUser ||
                                   line.kind == ChatEventKind::ChannelList;
        if (names_channel) {
            EXPECT_NE(text->find("Commons - Vale"), std::string::npos) << *text;
        } else if (!line.sender.empty()) {
            EXPECT_NE(text->find("Ann"), std::string::npos) << *text;
        }
    }
}

// The lines the chat side composes from a global and values: each template takes exactly the
// values it is given, in the kinds the code passes.
TEST(ChatFixtureStrings, ComposedLinesTakeTheValuesTheCodePasses) {
    auto host = fixture_host();
    struct Case {
        std::string_view key;
        std::vector<Arg> args;
        std::string_view expected_part;
    };
    const Case cases[] = {
        {"RANDOM_ROLL_RESULT", {Arg("Ann"), Arg(int64_t(42)), Arg(int64_t(1)), Arg(int64_t(100))}, "42"},
        {"COMBATLOG_XPGAIN_FIRSTPERSON_UNNAMED", {Arg(int64_t(120))}, "120"},
        {"COMBATLOG_XPGAIN_FIRSTPERSON", {Arg("Wolf"), Arg(int64_t(120))}, "Wolf"},
        {"COMBATLOG_XPGAIN_EXHAUSTION1", {Arg("Wolf"), Arg(int64_t(240)), Arg("+120"), Arg("Rested")}, "+120"},
        {"COMBATLOG_HONORAWARD", {Arg(int64_t(15))}, "15"},
        {"COMBATLOG_DISHONORGAIN", {Arg("Bo")}, "Bo"},
        {"COMBATLOG_HONORGAIN", {Arg("Bo"), Arg("Sergeant"), Arg(int64_t(15))}, "Sergeant"},
        {"ERR_ZONE_EXPLORED", {Arg("Vale")}, "Vale"},
        {"ERR_ZONE_EXPLORED_XP", {Arg("Vale"), Arg(int64_t(35))}, "35"},
        {"MARKED_AFK_MESSAGE", {Arg("gone fishing")}, "gone fishing"},
        {"MARKED_DND", {Arg("reading")}, "reading"},
        {"ERR_CHAT_PLAYER_NOT_FOUND_S", {Arg("Bo")}, "Bo"},
        {"CLEARED_AFK", {}, ""},
        {"CLEARED_DND", {}, ""},
        {"DEFAULT_AFK_MESSAGE", {}, ""},
        {"DEFAULT_DND_MESSAGE", {}, ""},
        {"IDLE_MESSAGE", {}, ""},
        {"HELP_TEXT_SIMPLE", {}, ""},
        {"ERR_CHAT_WRONG_FACTION", {}, ""},
        {"ERR_NOEMOTEWHILERUNNING", {}, ""},
    };
    for (const Case& c : cases) {
        const auto tmpl = quarnel_ui::strings::global(host.lua(), c.key);
        ASSERT_TRUE(tmpl.has_value()) << c.key << " is missing";
        const std::string line = quarnel_ui::strings::fill(*tmpl, c.args);
        EXPECT_TRUE(fully_filled(line)) << c.key << ": " << line;
        EXPECT_NE(line.find(c.expected_part), std::string::npos) << c.key << ": " << line;
        // Each value is used: one value fewer leaves a conversion standing.
        if (!c.args.empty()) {
            const std::vector<Arg> fewer(c.args.begin(), c.args.end() - 1);
            EXPECT_FALSE(fully_filled(quarnel_ui::strings::fill(*tmpl, fewer))) << c.key << " ignores its last value";
        }
    }
}

}  // namespace
}  // namespace interface_ui_chat_fixture_strings_test_file
