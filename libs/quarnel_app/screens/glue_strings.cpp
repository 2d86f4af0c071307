/*
 * Reads the caption table of the pre-game screens from two script files in the archive chain and
 * stores it as a resource. The first file gives the base texts; the body of the Localize function
 * in the second is parsed by the same rules and laid over them, so it has to come second. The
 * scripts are not run: only lines that assign a quoted string to a plain name count, and other
 * lines are skipped. Where a file or key is missing, lookups fall back to the text the caller
 * supplies.
 */
#include "quarnel_app/screens/glue_strings.hpp"

#include <memory>
#include <span>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::glue_strings {

namespace {

const engine::log::Target kLog{"quarnel_app::glue_strings"};

// A fixed ASCII set, independent of the locale; bytes of multi-byte characters never match.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim_front(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}
std::string_view trim_back(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Digits may also come first. Left sides such as `local X`, `T[1]` or `-- X` fail here, which is
// how such lines and commented-out assignments are skipped.
bool is_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Calls `f` with every line of the text, split at line feeds, a carriage return that ends one
// removed, until `f` answers false.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    // A final line feed adds no empty line: "a\n\nb\n" gives a, an empty line and b. Empty text
    // gives no call.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!f(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The text of a quoted value that starts after its opening quote, or none when the line ends first.
std::optional<std::string> quoted_text(std::string_view rest) {
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, and the closing quote is
        // missing too.
        if (++i == rest.size()) return std::nullopt;
        switch (rest[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': break;
            // Covers the escaped quote and backslash, which stand for themselves, so \" does not
            // end the value.
            default: out += rest[i];
        }
    }
    return std::nullopt;
}

// One file as text, invalid UTF-8 read as U+FFFD.
engine::Result<std::string> read_text(const quarnel_formats::chain::Chain& chain, std::string_view path) {
    auto bytes = chain.read_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return quarnel_formats::chain::decode_text_lossy(*bytes);
}

}  // namespace

// Answers a copy, so the result does not depend on the table's lifetime.
std::string GlueStrings::text(std::string_view key, std::string_view fallback) const {
    const auto it = texts.find(key);
    return it != texts.end() ? it->second : std::string(fallback);
}

std::string text_or(const GlueStrings* strings, std::string_view key, std::string_view fallback) {
    return strings ? strings->text(key, fallback) : std::string(fallback);
}

StringMap parse_glue_strings(std::string_view text) {
    // Entered texts are always UTF-8, whatever the caller hands in.
    const std::string clean = quarnel_formats::chain::decode_text_lossy(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    StringMap out;
    for_each_line(clean, [&](std::string_view line) {
        // Split at the first equals sign, so the value may contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return true;
        const std::string_view key = trim_back(trim_front(line.substr(0, eq)));
        if (!is_key(key)) return true;
        const std::string_view value = trim_front(line.substr(eq + 1));
        if (value.size() < 2 || value.front() != '"') return true;
        // The last valid assignment of a key wins, while an unterminated value leaves the earlier
        // one in place. What follows the closing quote is ignored: `OK = "Yes"; -- x` stores Yes
        // under OK.
        if (auto parsed = quoted_text(value.substr(1))) out.insert_or_assign(std::string(key), std::move(*parsed));
        return true;
    });
    return out;
}

// Answers none when the function is never opened or never closed. The opening line is not part of
// the body.
std::optional<std::string> localize_body(std::string_view text) {
    static constexpr std::string_view kOpening = "function Localize()";
    std::string body;
    bool open = false;
    bool closed = false;
    for_each_line(text, [&](std::string_view line) {
        if (!open) {
            open = trim_front(line).starts_with(kOpening);
            return true;
        }
        // Only the line's end is trimmed, so an indented `end` of an inner block stays in the body
        // and only one in the first column closes the function.
        if (trim_back(line) == "end") {
            closed = true;
            return false;
        }
        body.append(line);
        body += '\n';
        return true;
    });
    if (!closed) return std::nullopt;
    return body;
}

// A null chain gives an empty table. The two files fail independently: overrides still apply when
// the base file could not be read.
GlueStrings read_glue_strings(const quarnel_formats::chain::Chain* chain) {
    GlueStrings strings;
    if (!chain) return strings;
    if (auto text = read_text(*chain, kGlueStringsPath)) {
        strings.texts = parse_glue_strings(*text);
        engine::log::info(kLog, "glue strings: {} entries", strings.texts.size());
    } else {
        engine::log::warn(kLog, "glue strings unavailable ({}) — built-in captions only", text.error().to_string());
    }
    if (auto text = read_text(*chain, kGlueLocalizationPath)) {
        StringMap overrides;
        if (auto body = localize_body(*text)) overrides = parse_glue_strings(*body);
        engine::log::info(kLog, "glue strings: {} locale overrides", overrides.size());
        // Replaces base texts and also adds keys the base file lacks.
        for (auto& [key, value] : overrides) strings.texts.insert_or_assign(key, std::move(value));
    } else {
        engine::log::warn(kLog, "glue localization unavailable ({}) — unpatched glue strings", text.error().to_string());
    }
    return strings;
}

void load_glue_strings(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Reads through the chain are independent positioned reads; holding the handle keeps the
    // archives open while both files are read.
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    if (assets) chain = (*assets)->chain;
    // Inserted even without assets; the table is then empty and every lookup gives its fallback.
    commands.insert_resource(read_glue_strings(chain.get()));
}

}  // namespace quarnel_app::glue_strings
