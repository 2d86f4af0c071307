#include "quarnel_app/screens/login/fail_text.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/utf8.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/bindings/chord.hpp"

namespace quarnel_app::login {
namespace {

// The sentence a fallback ends with that sends the player to a web site. The dialog never shows
// it (the address cut removes it); it stands so that the fallback reads as the game's own string.
enum class SiteSentence : uint8_t { None, Visit, See, Support, Preferences };

struct FailWording {
    std::string_view key, fallback;
    SiteSentence site = SiteSentence::None;
};

constexpr FailWording kFailDisconnected{"DISCONNECTED", "Disconnected from server"};
constexpr FailWording kFailUnableToConnect{"LOGIN_FAILED", "Unable to connect"};
constexpr FailWording kFailAuthFailed{"AUTH_FAILED", "Authentication failed"};
constexpr FailWording kFailUnknownAccount{
    "LOGIN_UNKNOWN_ACCOUNT",
    "The information you have entered is not valid.  Please check the spelling of the account name and password.  "
    "If you need help in retrieving a lost or stolen password and account",
    SiteSentence::See};

// The logon server's results 0..15; every other code reads as a lost connection.
constexpr std::array<FailWording, 16> kLogonWording = {{
    kFailDisconnected,
    kFailUnableToConnect,
    kFailUnableToConnect,
    {"LOGIN_BANNED", "This game account has been closed and is no longer available for use.", SiteSentence::Visit},
    kFailUnknownAccount,
    kFailUnknownAccount,
    {"LOGIN_ALREADYONLINE",
     "This account is already logged into the game.  Please check the spelling and try again."},
    {"LOGIN_NOTIME",
     "You have used up your prepaid time for this account. Please purchase more to continue playing"},
    {"LOGIN_DBBUSY", "Could not log in to the game at this time.  Please try again later."},
    {"LOGIN_BADVERSION",
     "Unable to validate game version.  This may be caused by file corruption or the interference of another "
     "program.",
     SiteSentence::Support},
    kFailDisconnected,
    kFailUnableToConnect,
    {"LOGIN_SUSPENDED", "This game account has been temporarily suspended.", SiteSentence::Visit},
    kFailUnableToConnect,
    kFailDisconnected,
    {"LOGIN_PARENTALCONTROL", "Access to this account has been blocked by parental controls.",
     SiteSentence::Preferences},
}};

// The world server's authentication results from 14 on; below and above, a plain failure.
constexpr uint8_t kFirstWorldCode = 14;
constexpr std::array<FailWording, 20> kWorldWording = {{
    {"AUTH_REJECT", "Login unavailable"},
    {"AUTH_BAD_SERVER_PROOF", "Server is not valid"},
    {"AUTH_UNAVAILABLE", "System unavailable - Please try again later"},
    {"AUTH_SYSTEM_ERROR", "System Error"},
    {"AUTH_BILLING_ERROR", "Billing system error"},
    {"AUTH_BILLING_EXPIRED", "Account billing has expired"},
    {"AUTH_VERSION_MISMATCH", "Wrong client version"},
    {"AUTH_UNKNOWN_ACCOUNT", "Unknown account"},
    {"AUTH_INCORRECT_PASSWORD", "Incorrect Password"},
    {"AUTH_SESSION_EXPIRED", "Session Expired"},
    {"AUTH_SERVER_SHUTTING_DOWN", "Server Shutting Down"},
    {"AUTH_ALREADY_LOGGING_IN", "Already Logging In"},
    {"AUTH_LOGIN_SERVER_NOT_FOUND", "Invalid Login Server"},
    // 27 is the queue, which the session reports as a queue, never as a refusal.
    kFailAuthFailed,
    {"AUTH_BANNED", "This account has been banned for violating the Terms of Use Agreement"},
    {"AUTH_ALREADY_ONLINE", "This character is still logged on"},
    {"AUTH_NO_TIME", "Your game subscription has expired"},
    {"AUTH_DB_BUSY", "This session has timed out"},
    {"AUTH_SUSPENDED", "This account has been temporarily suspended for violating the Terms of Use Agreement"},
    {"AUTH_PARENTAL_CONTROL", "Access to this account has been blocked by parental controls."},
}};

FailWording wording_for(FailKind kind, uint8_t code) {
    switch (kind) {
        case FailKind::Logon:
            return code < kLogonWording.size() ? kLogonWording[code] : kFailDisconnected;
        case FailKind::World: {
            const size_t at = static_cast<size_t>(code) - kFirstWorldCode;
            return code >= kFirstWorldCode && at < kWorldWording.size() ? kWorldWording[at] : kFailAuthFailed;
        }
        case FailKind::None:
            break;
    }
    return kFailUnableToConnect;
}

// A neutral example site: the sentence is always cut, so no real address is needed.
std::string fail_example_site() { return std::string("www") + ".example.com"; }

std::string with_site_sentence(const FailWording& w) {
    std::string text(w.fallback);
    switch (w.site) {
        case SiteSentence::None:
            break;
        case SiteSentence::Visit:
            text += "  Visit " + fail_example_site() + " for further information.";
            break;
        case SiteSentence::See:
            text += ", see " + fail_example_site() + " for more information.";
            break;
        case SiteSentence::Support:
            text += "  Visit " + fail_example_site() + "/support for more information and possible solutions.";
            break;
        case SiteSentence::Preferences:
            text += "  These settings can be changed in the account preferences at " + fail_example_site() + ".";
            break;
    }
    return text;
}

std::string fail_glue_text(const glue_strings::GlueStrings* glue, std::string_view key, std::string_view fallback) {
    return glue ? glue->text(key, fallback) : std::string(fallback);
}

// The first place any web-address marker starts, if one does.
std::optional<size_t> first_web_address(std::string_view text) {
    const std::string plain_scheme = std::string("http") + "://";
    const std::string secure_scheme = std::string("https") + "://";
    const std::array<std::string_view, 3> markers = {"www.", plain_scheme, secure_scheme};
    std::optional<size_t> first;
    for (std::string_view marker : markers) {
        const size_t at = text.find(marker);
        if (at != std::string_view::npos && (!first || at < *first)) first = at;
    }
    return first;
}

// The length of `text` without the Unicode white space at its end (a glue string may hold a
// no-break or ideographic space as readily as a blank).
size_t without_trailing_white_space(std::string_view text) {
    size_t end = 0;
    for (size_t at = 0; at < text.size();) {
        const engine::utf8::Next next = engine::utf8::next(text, at);
        at += next.length;
        if (!next.ok || !bindings::chord::is_white_space(next.value)) end = at;
    }
    return end;
}

// Drops the sentence (or clause) holding the first web address: the text is cut at the last "," or
// "." before the address and closed with a full stop. A text with no separator before the address,
// or nothing but white space before that separator, stays whole.
std::string without_web_address(std::string text) {
    const std::optional<size_t> address = first_web_address(text);
    if (!address) return text;
    const size_t separator = std::string_view(text).substr(0, *address).find_last_of(",.");
    if (separator == std::string_view::npos) return text;
    const size_t end = without_trailing_white_space(std::string_view(text).substr(0, separator));
    if (end == 0) return text;
    return text.substr(0, end) + ".";
}

}  // namespace

std::string fail_text(const glue_strings::GlueStrings* glue, FailKind kind, uint8_t code,
                      const std::optional<quarnel_protocol::DialFailure>& dial) {
    if (dial) {
        // The address the player must correct is the point of this text: it is never cut.
        const std::string head = dial->unresolved
                                     ? fail_glue_text(glue, "AUTH_LOGIN_SERVER_NOT_FOUND", "Invalid Login Server")
                                     : fail_glue_text(glue, "LOGIN_SERVER_DOWN", "Login Server Down");
        return head + "\n" + dial->address;
    }
    const FailWording w = wording_for(kind, code);
    const bool stored = glue && glue->texts.contains(w.key);
    return without_web_address(stored ? glue->text(w.key, w.fallback) : with_site_sentence(w));
}

}  // namespace quarnel_app::login
