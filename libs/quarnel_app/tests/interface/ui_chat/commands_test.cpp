// The slash command table: built from a fixture of interface globals and an emote catalogue, looked
// up as typed; and the instruments registered into a real interface host.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_app/session/sound/emote_sounds.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace interface_ui_chat_commands_test_file {

namespace {

using namespace quarnel_app::ui_chat::commands;

struct Fixture {
    std::map<std::string, std::string, std::less<>> globals;
    std::map<std::string, uint32_t, std::less<>> text_ids;
    TableCounts counts;

    SlashCommands build() {
        return build_table(
            [this](std::string_view name) -> std::optional<std::string> {
                auto it = globals.find(name);
                if (it == globals.end()) return std::nullopt;
                return it->second;
            },
            [this](std::string_view token) -> std::optional<uint32_t> {
                auto it = text_ids.find(token);
                if (it == text_ids.end()) return std::nullopt;
                return it->second;
            },
            &counts);
    }
};

Fixture sample() {
    Fixture f;
    f.globals = {
        {"SLASH_REPLY1", "/r"},
        {"SLASH_REPLY2", "/REPLY"},
        {"SLASH_REPLY4", "/notread"},  // REPLY3 is missing: the family ends there
        {"SLASH_JOIN1", "  /join  "},
        {"SLASH_JOIN2", "//chan"},
        {"SLASH_LEAVE1", "/"},         // nothing left: enters nothing, the family goes on
        {"SLASH_LEAVE2", "   "},
        {"SLASH_LEAVE3", "/leave"},
        {"SLASH_TARGET1", "/r"},        // REPLY's word: REPLY keeps it
        {"SLASH_TARGET2", "/tar"},
        {"SLASH_CAST1", "/cast"},
        {"SLASH_CAST2", "/Über"},
        {"EMOTE1_CMD1", "/wave"},
        {"EMOTE1_CMD2", "/WAVE2"},
        {"EMOTE1_TOKEN", "wave"},      // looked up upper-cased
        {"EMOTE2_CMD1", "/bogus"},
        {"EMOTE2_TOKEN", "NOSUCH"},    // unknown token: skipped, the scan goes on
        {"EMOTE3_CMD1", "/cast"},      // a host word: the host meaning stays
        {"EMOTE3_CMD2", "/sit"},
        {"EMOTE3_TOKEN", "SIT"},
        {"EMOTE4_CMD1", "/notoken"},   // no token: skipped
        {"EMOTE6_CMD1", "/late"},      // EMOTE5 missing: the scan ends before this
        {"EMOTE6_TOKEN", "LATE"},
    };
    f.text_ids = {{"WAVE", 101}, {"SIT", 86}, {"LATE", 7}};
    return f;
}

TEST(SlashTable, WordsResolveByFamilyOrderThenEmotesIgnoringAsciiCaseOnly) {
    Fixture f = sample();
    const SlashCommands table = f.build();
    struct Case {
        const char* typed;
        std::optional<Command> want;
    };
    const Case cases[] = {
        {"r", HostCommand::Reply},
        {"R", HostCommand::Reply},
        {"reply", HostCommand::Reply},
        {"RePlY", HostCommand::Reply},
        {"notread", std::nullopt},
        {"join", HostCommand::Join},
        {"chan", HostCommand::Join},
        {"leave", HostCommand::Leave},
        {"", std::nullopt},
        {"tar", HostCommand::Target},
        {"cast", HostCommand::Cast},
        {"Über", HostCommand::Cast},
        {"über", std::nullopt},  // only ASCII letters fold
        {"ÜBER", HostCommand::Cast},
        {"wave", TextEmote{101}},
        {"Wave2", TextEmote{101}},
        {"bogus", std::nullopt},
        {"sit", TextEmote{86}},
        {"notoken", std::nullopt},
        {"late", std::nullopt},
        {"/r", std::nullopt},  // looked up without its slash
        {" r", std::nullopt},  // and untrimmed
    };
    for (const Case& c : cases) EXPECT_EQ(table.lookup(c.typed), c.want) << c.typed;
    EXPECT_EQ(f.counts.command_aliases, 8u);
    EXPECT_EQ(f.counts.emote_aliases, 3u);
    EXPECT_EQ(f.counts.instrument_aliases, 0u);
}

TEST(SlashTable, AnEmptyTableAnswersNothing) {
    Fixture f;
    const SlashCommands table = f.build();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.lookup("wave"), std::nullopt);
}

TEST(SlashTable, WithoutInterfaceOrEmoteTablesTheBuilderInsertsAnEmptyTable) {
    engine::App app;
    app.add_systems(engine::Update, engine::system<&build_slash_commands>("test::build_slash_commands"));
    app.update();
    const SlashCommands* table = app.world().res<SlashCommands>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 0u);
}

// The builder on a real interface state: an empty-string global is text that enters nothing, so
// only a missing global ends a family's or the emotes' scan; numbers read as their text.
TEST(SlashTable, TheBuilderReadsPastEmptyGlobalsOfTheLoadedInterface) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(made->run("SLASH_REPLY1 = ''; SLASH_REPLY2 = '/r'; SLASH_LEAVE1 = 42; "
                          "EMOTE1_CMD1 = ''; EMOTE1_CMD2 = '/wave'; EMOTE1_TOKEN = 'WAVE'; "
                          "EMOTE2_CMD1 = '/sit'; EMOTE2_TOKEN = 'SIT'")
                    .has_value());
    engine::App app;
    app.world().insert_non_send_resource(std::move(*made));
    quarnel_app::sound::emote::EmoteSounds emotes;
    emotes.catalog.text_ids = {{"WAVE", 101}, {"SIT", 86}};
    app.world().insert_resource(std::move(emotes));
    app.add_systems(engine::Update, engine::system<&build_slash_commands>("test::build_slash_commands"));
    app.update();
    const SlashCommands* table = app.world().res<SlashCommands>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->lookup("r"), std::optional<Command>(HostCommand::Reply));
    EXPECT_EQ(table->lookup("42"), std::optional<Command>(HostCommand::Leave));
    EXPECT_EQ(table->lookup("wave"), std::optional<Command>(TextEmote{101}));
    EXPECT_EQ(table->lookup("sit"), std::optional<Command>(TextEmote{86}));
    EXPECT_EQ(table->size(), 4u);
}

TEST(SlashTable, InstrumentsRegisterAsInterfaceSlashCommandsOnlyWhenSwitchedOn) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    quarnel_ui::script::UiScript& host = *made;
    ASSERT_TRUE(host.run("SlashCmdList = {}").has_value());  // the interface's table of slash handlers
    register_dev_commands(host, false);
    for (const InstrumentRow& row : kInstruments)
        EXPECT_EQ(quarnel_ui::strings::global(host.lua(), fmt::format("SLASH_{}1", row.key)), std::nullopt) << row.key;

    register_dev_commands(host, true);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"SLASH_QUARNEL_CASTVIS1", "/castvis"}, {"SLASH_QUARNEL_CHATTEST1", "/chattest"},
        {"SLASH_QUARNEL_PARTYTEST1", "/partytest"}, {"SLASH_QUARNEL_SHOT1", "/shot"},
        {"SLASH_QUARNEL_LIQUID1", "/liquid"}, {"SLASH_QUARNEL_REACTION1", "/reaction"},
        {"SLASH_QUARNEL_REACTION2", "/react"},
    };
    for (const auto& [name, word] : want) EXPECT_EQ(quarnel_ui::strings::global(host.lua(), name), word) << name;
    EXPECT_TRUE(host.has_slash_command("react"));
}

}  // namespace
}  // namespace interface_ui_chat_commands_test_file
