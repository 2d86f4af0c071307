// SendAddonMessage: argument checks, the 2,047-byte cut on a character boundary, the escape rules
// and the audience, as the game side takes them from the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_message/addon_message.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace quarnel_ui::script {
namespace {

using addon_message::AddonDistribution;
using addon_message::AddonSend;

UiScript full_host() {
    auto host = UiScript::create();
    // EXPECT is used because gtest's ASSERT macros return without a value, which doesn't fit a
    // function returning a UiScript.
    EXPECT_TRUE(host.has_value()) << (host ? "" : host.error().message);
    return std::move(*host);
}

// The error text a Lua call raises, or "" when it ran.
std::string error_of(UiScript& host, const std::string& source) {
    auto ran = host.run(source);
    return ran ? std::string() : ran.error().message;
}

TEST(AddonMessage, QueuesJoinedMessagesWithTheirAudience) {
    UiScript host = full_host();
    ASSERT_EQ(error_of(host, R"(
        SendAddonMessage("", "text")
        SendAddonMessage("P", "a||b", "Guild")
        SendAddonMessage("P", "x", "GUILD")
        SendAddonMessage("P", "x", "guild")
        SendAddonMessage("P", 12)
        SendAddonMessage("P", "x", nil)
        SendAddonMessage("P", "x", true)
        SendAddonMessage("pre\tfix", "x", "Battleground")
        SendAddonMessage("P", "x", "RAID")
        SendAddonMessage("P", "|cff00ff00green|r after")
        SendAddonMessage("P", "open |cff00ff00 never closed |H")
    )"), "");
    // One entry for each call, in call order, with the text built as prefix, tab, message. nil and
    // true as the type fall back to Party, while a number is refused in the next test. The prefix
    // may hold a tab itself, so in "pre\tfix\tx" the first tab isn't the separator.
    const std::vector<AddonSend> expected{
        {"\ttext", AddonDistribution::Party},
        {"P\ta||b", AddonDistribution::Guild},
        {"P\tx", AddonDistribution::Guild},
        {"P\tx", AddonDistribution::Guild},
        {"P\t12", AddonDistribution::Party},
        {"P\tx", AddonDistribution::Party},
        {"P\tx", AddonDistribution::Party},
        {"pre\tfix\tx", AddonDistribution::Battleground},
        {"P\tx", AddonDistribution::Party},  // no raid: the party hears it
        {"P\t|cff00ff00green|r after", AddonDistribution::Party},
        {"P\topen ", AddonDistribution::Party},  // the unclosed colour and all after it are cut
    };
    // Taking the sends empties the queue, which lets the raid part below start from nothing.
    EXPECT_EQ(host.take_addon_sends(), expected);
    EXPECT_TRUE(host.take_addon_sends().empty());

    quarnel_ui::script::party::PartyState raid;
    // Five default entries in the raid list are enough to turn "raid" from Party into Raid.
    raid.raid.resize(5);
    host.set_party(raid);
    ASSERT_EQ(error_of(host, R"(SendAddonMessage("P", "x", "raid"))"), "");
    EXPECT_EQ(host.take_addon_sends(), (std::vector<AddonSend>{{"P\tx", AddonDistribution::Raid}}));
}

TEST(AddonMessage, RefusalsRaiseAndQueueNothing) {
    struct Case {
        const char* call;
        const char* error;
    };
    // Must outlive cases, which keeps plain pointers into this string's buffer.
    const std::string usage = "Usage: SendAddonMessage(\"prefix\", \"message\" [,\"type\"])";
    const std::vector<Case> cases{
        {R"(SendAddonMessage())", usage.c_str()},
        {R"(SendAddonMessage("", ""))", usage.c_str()},
        {R"(SendAddonMessage(nil, {}))", usage.c_str()},
        {R"(SendAddonMessage("P", "|cffffffffc|r then |Hlink|h"))", "Invalid escape code in chat message"},
        {R"(SendAddonMessage("P", "ends in a bar |"))", "Invalid escape code in chat message"},
        {R"(SendAddonMessage("P", "a |r alone"))", "Invalid escape code in chat message"},
        {R"(SendAddonMessage("P", "x", "WHISPER"))", "Unknown addon chat type"},
        {R"(SendAddonMessage("P", "x", "BATTLEGROUNDS"))", "Unknown addon chat type"},
        {R"(SendAddonMessage("P", "x", 1))", "Unknown addon chat type"},
        // The escape check comes before the type check.
        {R"(SendAddonMessage("P", "|T", "WHISPER"))", "Invalid escape code in chat message"},
    };
    // One host serves the whole table, so a message queued by a refused call would still be there
    // in the final check.
    UiScript host = full_host();
    for (const Case& c : cases) {
        const std::string error = error_of(host, c.call);
        // Searches for the text, since the raised error may carry more around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << " -> " << error;
    }
    EXPECT_TRUE(host.take_addon_sends().empty());
}

TEST(AddonMessage, LongMessagesAreCutToTheLimitOnACharacterBoundary) {
    UiScript host = full_host();
    // Prefix of 2046 letters: exactly the prefix and the tab remain.
    ASSERT_EQ(error_of(host, R"(SendAddonMessage(string.rep("a", 2046), "dropped"))"), "");
    // A two-byte character straddling the limit goes whole.
    ASSERT_EQ(error_of(host, R"(SendAddonMessage(string.rep("b", 2045), "\195\169"))"), "");
    // The cut falls between the bars of "||": the lone bar left refuses the message.
    const std::string split_bars = error_of(host, R"(SendAddonMessage(string.rep("c", 2045), "||"))");
    EXPECT_NE(split_bars.find("Invalid escape code in chat message"), std::string::npos) << split_bars;

    // Three calls leave two sends. 2046 letters and the tab make 2047 bytes, so nothing of
    // "dropped" fits. 2045 letters and the tab leave one byte, too few for the two-byte character.
    // In the third call that byte takes a single bar, and the refusal shows that the cut comes
    // before the escape check.
    const std::vector<AddonSend> sends = host.take_addon_sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].text, std::string(2046, 'a') + "\t");
    EXPECT_EQ(sends[1].text, std::string(2045, 'b') + "\t");
}

TEST(AddonMessage, CutOnBoundaryKeepsWholeCharacters) {
    struct Case {
        std::string text;
        size_t limit;
        std::string kept;
    };
    // The limit counts bytes and may be reached exactly. For the letter and euro sign, four bytes
    // in all, a limit of 3 falls inside the sign, so the cut moves back to 1 and keeps "a". With
    // the four-byte character and a limit of 2 no whole character fits, and the result is empty.
    const std::vector<Case> cases{
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"a\xE2\x82\xAC", 3, "a"},           // three-byte euro sign cut inside
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80z", 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_message::cut_on_boundary(c.text, c.limit), c.kept) << c.text;
}

TEST(AddonMessage, TokensMatchWholeAndInAnyCase) {
    EXPECT_EQ(AddonDistribution::from_token("PaRtY"), AddonDistribution(AddonDistribution::Party));
    EXPECT_EQ(AddonDistribution::from_token("battleground"), AddonDistribution(AddonDistribution::Battleground));
    // No trimming and no match on a leading part: the trailing space makes this a different token.
    EXPECT_FALSE(AddonDistribution::from_token("raid ").has_value());
    EXPECT_FALSE(AddonDistribution::from_token("").has_value());
}

}  // namespace
}  // namespace quarnel_ui::script
