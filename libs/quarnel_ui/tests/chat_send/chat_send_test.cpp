// Chat sending through a real Lua state: the send rules (the chat type's upper case, the empty
// message that skips its language, AFK and DND, the target's text), the argument errors that queue
// nothing, the language readers and LANGUAGE_LIST_CHANGED fired once per real change.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_send/chat_send.hpp"
#include "quarnel_ui/tests/chat_send/chat_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using chat_send::ChatSend;

// A host whose game knows three languages, the first one twice under different letter case.
struct ChatSendHost : ChatVerbHost {
    ChatSendHost() { host.set_language_table({{7, "Common"}, {1, "Orcish"}, {99, "COMMON"}, {33, "Gutterspeak"}}); }
};

TEST(ChatSend, QueuesTheMessageByTheSendRules) {
    struct Case {
        const char* call;
        ChatSend want;
        bool ends_at_empty_line;
    };
    const Case cases[] = {
        {"SendChatMessage('hi')", {"hi", "SAY", std::nullopt, std::nullopt}, false},
        {"SendChatMessage('  hi  ', 'yEll')", {"  hi  ", "YELL", std::nullopt, std::nullopt}, false},
        {"SendChatMessage('hi', 'whisper', nil, 'Bob')", {"hi", "WHISPER", "Bob", std::nullopt}, false},
        // The first row whose name matches without case wins.
        {"SendChatMessage('hi', 'say', 'COMMON')", {"hi", "SAY", std::nullopt, 7u}, false},
        {"SendChatMessage('hi', nil, 'orcish')", {"hi", "SAY", std::nullopt, 1u}, false},
        // Only text-like values name a language.
        {"SendChatMessage('hi', 'say', true)", {"hi", "SAY", std::nullopt, std::nullopt}, false},
        {"SendChatMessage('hi', 'CHANNEL', nil, 2)", {"hi", "CHANNEL", "2", std::nullopt}, false},
        {"SendChatMessage('hi', 'CHANNEL', nil, {})", {"hi", "CHANNEL", std::nullopt, std::nullopt}, false},
        {"SendChatMessage(12, 34)", {"12", "34", std::nullopt, std::nullopt}, false},
        // An empty AFK or DND text still reaches the game side, with its language.
        {"SendChatMessage('', 'afk', 'common')", {"", "AFK", std::nullopt, 7u}, false},
        {"SendChatMessage('', 'DND', 'Orcish')", {"", "DND", std::nullopt, 1u}, false},
        // An empty message ignores its language, even one the table lacks.
        {"SendChatMessage('', 'SAY', 'Klingon')", {"", "SAY", std::nullopt, std::nullopt}, true},
        {"SendChatMessage('\\0tail', 'guild', 'Klingon')", {std::string("\0tail", 5), "GUILD", std::nullopt, std::nullopt}, true},
        // Only exactly AFK or DND keep an empty text: a longer word is an ordinary chat type.
        {"SendChatMessage('', 'afk2')", {"", "AFK2", std::nullopt, std::nullopt}, true},
    };
    for (const Case& c : cases) {
        ChatSendHost h;
        EXPECT_EQ(h.answer("__count(" + std::string(c.call) + ")"), "0") << c.call;  // no values
        const std::vector<ChatSend> sent = h.host.take_chat_sends();
        ASSERT_EQ(sent.size(), 1u) << c.call;
        EXPECT_EQ(sent[0], c.want) << c.call;
        EXPECT_EQ(sent[0].ends_at_empty_line(), c.ends_at_empty_line) << c.call;
        EXPECT_TRUE(h.host.take_chat_sends().empty()) << c.call;
    }
}

TEST(ChatSend, RefusedArgumentsRaiseAndQueueNothing) {
    ChatSendHost h;
    const std::pair<const char*, const char*> cases[] = {
        {"SendChatMessage()", "bad argument #1 (string expected, got no value)"},
        {"SendChatMessage(nil, 'SAY')", "bad argument #1 (string expected, got nil)"},
        {"SendChatMessage({})", "bad argument #1 (string expected, got table)"},
        {"SendChatMessage('hi', true)", "bad argument #2 (string expected, got boolean)"},
        {"SendChatMessage('hi', 'SAY', 'Klingon')", "Unknown language"},
        {"SendChatMessage('hi', 'SAY', 'Commo')", "Unknown language"},
        {"SendChatMessage('hi', 'SAY', 7)", "Unknown language"},  // a number is a name, not an id
    };
    for (const auto& [call, message] : cases)
        EXPECT_EQ(h.error_of(call), "runtime error: " + std::string(message)) << call;
    EXPECT_TRUE(h.host.take_chat_sends().empty());
}

TEST(ChatSend, QueueKeepsCallOrderUntilTaken) {
    ChatSendHost h;
    h.run("SendChatMessage('one') SendChatMessage('two', 'party') SendChatMessage('', 'say')");
    const std::vector<ChatSend> sent = h.host.take_chat_sends();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].text, "one");
    EXPECT_EQ(sent[1].chat_type, "PARTY");
    EXPECT_TRUE(sent[2].ends_at_empty_line());
    EXPECT_TRUE(h.host.take_chat_sends().empty());
}

TEST(ChatSend, LanguageReadersAnswerFromTheSnapshots) {
    ChatSendHost h;
    EXPECT_EQ(h.answer("GetNumLaguages()"), "0");
    EXPECT_EQ(h.values("GetLanguageByIndex(1)"), "0:");
    EXPECT_EQ(h.values("GetDefaultLanguage()"), "0:");
    EXPECT_EQ(h.answer("GetNumLanguages"), "nil");  // only the served interface's spelling exists

    h.host.set_known_languages({"Common", "Dwarvish"});
    h.host.set_default_language("Common");
    EXPECT_EQ(h.answer("GetNumLaguages('ignored')"), "2");
    EXPECT_EQ(h.answer("GetDefaultLanguage(1)"), "Common");
    const std::pair<const char*, const char*> cases[] = {
        {"GetLanguageByIndex(1)", "1:Common"},  {"GetLanguageByIndex('2')", "1:Dwarvish"},
        {"GetLanguageByIndex(0)", "0:"},        {"GetLanguageByIndex(3)", "0:"},
        {"GetLanguageByIndex(-1)", "0:"},       {"GetLanguageByIndex()", "0:"},
        {"GetLanguageByIndex(nil)", "0:"},      {"GetLanguageByIndex(4294967297)", "0:"},
    };
    for (const auto& [call, want] : cases)
        EXPECT_EQ(h.values(call), want) << call;
    EXPECT_EQ(h.error_of("GetLanguageByIndex(1.5)"), "runtime error: bad argument #1 (number has no integer representation)");
    EXPECT_EQ(h.error_of("GetLanguageByIndex('x')"), "runtime error: bad argument #1 (number expected, got string)");

    h.host.set_default_language(std::nullopt);
    EXPECT_EQ(h.values("GetDefaultLanguage()"), "0:");
}

TEST(ChatSend, LanguageListChangedFiresOncePerRealChange) {
    ChatSendHost h;
    h.run("seen = {} local f = CreateFrame('Frame') f:RegisterEvent('LANGUAGE_LIST_CHANGED') "
          "f:SetScript('OnEvent', function() table.insert(seen, GetNumLaguages() .. '=' .. "
          "(GetLanguageByIndex(1) or '-')) end)");
    h.host.set_known_languages({"Common", "Dwarvish"});
    h.host.set_known_languages({"Common", "Dwarvish"});
    h.host.set_known_languages({"Dwarvish", "Common"});
    h.host.set_known_languages({"dwarvish", "Common"});  // letter case counts here
    h.host.set_known_languages({});
    h.host.set_known_languages({});
    // Each handler ran with the new list already readable.
    EXPECT_EQ(h.answer("table.concat(seen, ',')"), "2=Common,2=Dwarvish,2=dwarvish,0=-");
    EXPECT_TRUE(h.host.take_chat_sends().empty());
}

TEST(ChatSend, LanguageIdMatchesWholeNamesWithoutCase) {
    const chat_send::LanguageTable table{{7, "Common"}, {1, "Orcish"}, {99, "common"}};
    EXPECT_EQ(chat_send::language_id(table, "cOMMON"), 7u);
    EXPECT_EQ(chat_send::language_id(table, "Orcish"), 1u);
    EXPECT_EQ(chat_send::language_id(table, "Orc"), std::nullopt);
    EXPECT_EQ(chat_send::language_id(table, "Orcish "), std::nullopt);
    EXPECT_EQ(chat_send::language_id(table, ""), std::nullopt);
    EXPECT_EQ(chat_send::language_id({}, "Common"), std::nullopt);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
