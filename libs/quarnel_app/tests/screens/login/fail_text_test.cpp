// The failed logon's text: which wording each refusal gets, the glue strings over the fallbacks,
// the cut of a sentence naming a web address, and the unreachable address shown whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/fail_text.hpp"

namespace quarnel_app::login {
namespace {

using quarnel_protocol::DialFailure;

const std::string kWebPrefix = std::string("http") + "://";
const std::string kSecurePrefix = std::string("https") + "://";

// Passes no glue strings at all, so each expected text is the built-in fallback.
TEST(LoginFailText, EachRefusalShowsItsFallback) {
    struct Case {
        FailKind kind;
        uint8_t code;
        std::string expected;
    };
    // Codes 4 and 5 share this text, so the player isn't told which of the two refusals it was.
    // The double spaces belong to the expected wording.
    const std::string unknown_account =
        "The information you have entered is not valid.  Please check the spelling of the account name and "
        "password.  If you need help in retrieving a lost or stolen password and account.";
    // Each kind has its own default for codes without a wording: Logon codes such as 10 and 255
    // give "Disconnected from server", World codes such as 13 and 27 give "Authentication failed".
    // The same number means different things per kind: 21 is "Unknown account" from World, while
    // None ignores the code and says "Unable to connect". The World rows sit on both sides of 14,
    // 28 and 33 to catch a range that is off by one.
    const std::vector<Case> cases = {
        {FailKind::Logon, 0, "Disconnected from server"},
        {FailKind::Logon, 1, "Unable to connect"},
        {FailKind::Logon, 3, "This game account has been closed and is no longer available for use."},
        {FailKind::Logon, 4, unknown_account},
        {FailKind::Logon, 5, unknown_account},
        {FailKind::Logon, 6, "This account is already logged into the game.  Please check the spelling and try again."},
        {FailKind::Logon, 7,
         "You have used up your prepaid time for this account. Please purchase more to continue playing"},
        {FailKind::Logon, 9,
         "Unable to validate game version.  This may be caused by file corruption or the interference of another "
         "program."},
        {FailKind::Logon, 10, "Disconnected from server"},
        {FailKind::Logon, 12, "This game account has been temporarily suspended."},
        {FailKind::Logon, 14, "Disconnected from server"},
        {FailKind::Logon, 15, "Access to this account has been blocked by parental controls."},
        {FailKind::Logon, 16, "Disconnected from server"},
        {FailKind::Logon, 255, "Disconnected from server"},
        {FailKind::World, 0, "Authentication failed"},
        {FailKind::World, 13, "Authentication failed"},
        {FailKind::World, 14, "Login unavailable"},
        {FailKind::World, 21, "Unknown account"},
        {FailKind::World, 27, "Authentication failed"},
        {FailKind::World, 28, "This account has been banned for violating the Terms of Use Agreement"},
        {FailKind::World, 33, "Access to this account has been blocked by parental controls."},
        {FailKind::World, 34, "Authentication failed"},
        {FailKind::World, 255, "Authentication failed"},
        {FailKind::None, 0, "Unable to connect"},
        {FailKind::None, 21, "Unable to connect"},
    };
    // The code is a uint8_t, which a stream would print as a character; the casts make the failure
    // message show numbers.
    for (const Case& c : cases)
        EXPECT_EQ(fail_text(nullptr, c.kind, c.code, std::nullopt), c.expected)
            << "kind " << int(c.kind) << " code " << int(c.code);
}

TEST(LoginFailText, GlueStringsLoseTheirWebAddressSentence) {
    struct Case {
        const char* name;
        std::string glue_text;
        std::string expected;
    };
    // Only the nearest separator counts, so "Closed.  If you need help, see ..." is cut at the
    // comma and keeps its condition. In "A. B" the first address decides, and the comma after it
    // plays no part. Trimming knows white space beyond ASCII but must not bite into other
    // multi-byte letters, hence the row ending in an accented one.
    const std::vector<Case> cases = {
        {"after a comma", "Your account is closed, see www.example.net for help", "Your account is closed."},
        {"a condition before the comma stays too", "Closed.  If you need help, see www.example.net.",
         "Closed.  If you need help."},
        {"so does one opening with When", "Closed. When in doubt, see www.example.net.", "Closed. When in doubt."},
        {"and Unless", "Closed. Unless told otherwise, see www.example.net.", "Closed. Unless told otherwise."},
        {"a main clause before the comma stays", "Closed. Ask for help, see www.example.net.",
         "Closed. Ask for help."},
        {"a word that only starts like one", "Closed. Iffy help, see www.example.net.", "Closed. Iffy help."},
        {"a condition with no sentence before it", "If you need help, see www.example.net.", "If you need help."},
        {"after a full stop, white space dropped", "Closed.  \tGo to " + kWebPrefix + "example.net now",
         "Closed."},
        {"no-break, ideographic and next-line spaces are white space too",
         "Closed \u00A0\u3000\u0085, see www.example.net", "Closed."},
        {"a letter beyond ASCII is kept", "Ferm\u00E9, see www.example.net", "Ferm\u00E9."},
        {"only Unicode white space before the separator", "\u2003, see www.example.net",
         "\u2003, see www.example.net"},
        {"the secure prefix", "Closed. Go to " + kSecurePrefix + "example.net", "Closed."},
        {"the earliest marker decides", "A. B " + kWebPrefix + "x, www.example.net", "A."},
        {"no separator before the address", "Go to www.example.net, please", "Go to www.example.net, please"},
        {"nothing before the separator", ".www.example.net", ".www.example.net"},
        {"only white space before the separator", "  , " + kWebPrefix + "example.net",
         "  , " + kWebPrefix + "example.net"},
        {"no marker", "Closed. Ask at example dot net.", "Closed. Ask at example dot net."},
        {"an upper-case marker is no marker", "Closed. WWW.EXAMPLE.NET", "Closed. WWW.EXAMPLE.NET"},
        {"an empty glue string", "", ""},
    };
    for (const Case& c : cases) {
        glue_strings::GlueStrings glue;
        // Logon code 3 looks up this key. With the glue string present, the fallback for code 3
        // from the table above is not used.
        glue.texts = {{"LOGIN_BANNED", c.glue_text}};
        EXPECT_EQ(fail_text(&glue, FailKind::Logon, 3, std::nullopt), c.expected) << c.name;
    }
}

// A dial failure takes precedence over the refusal: the rows use three different kinds, all with
// code 22, and none of them affects the text. The result is a headline, a line break and the
// address.
TEST(LoginFailText, AnUnreachableAddressIsNamedWhole) {
    glue_strings::GlueStrings glue;
    // Defined outside the loop because the last row keeps a pointer to it.
    glue.texts = {{"LOGIN_SERVER_DOWN", "Nobody home."}};
    struct Case {
        const char* name;
        const glue_strings::GlueStrings* glue;
        FailKind kind;
        DialFailure dial;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"unresolved", nullptr, FailKind::None, {"www.example.net:3724", true},
         "Invalid Login Server\nwww.example.net:3724"},
        {"nothing answered", nullptr, FailKind::Logon, {"127.0.0.1:3724", false}, "Login Server Down\n127.0.0.1:3724"},
        {"the glue string, uncut", &glue, FailKind::World, {"www.example.net:3724", false},
         "Nobody home.\nwww.example.net:3724"},
    };
    for (const Case& c : cases) EXPECT_EQ(fail_text(c.glue, c.kind, 22, c.dial), c.expected) << c.name;
}

}  // namespace
}  // namespace quarnel_app::login
