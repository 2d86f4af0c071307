/*
 * Fills one map from key to text at start-up and answers lookups on it afterwards. load opens the
 * installation's archives, read fetches each file's bytes, parse cuts them into lines, and
 * parse_line keeps a line only when its whole shape matches, passing the quoted part through
 * unescape. Text is made valid UTF-8 twice: once for the whole file, and again after the escapes
 * are resolved. Failures on the way shrink the map and are not reported, so a lookup that finds
 * nothing has to be handled by its caller.
 */
#include "quarnel_app/arena/skarrow/strings.hpp"

#include <array>
#include <cstdint>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/install.hpp"

namespace quarnel_app::skarrow {

// The view points into the map's own string, so it must not be kept past a change to that entry.
// The transparent hash lets the lookup run without building a std::string.
std::optional<std::string_view> Strings::line(std::string_view key) const {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::optional<std::string> Strings::filled(std::string_view key, std::span<const quarnel_ui::strings::Arg> args) const {
    const auto text = line(key);
    if (!text) return std::nullopt;
    return quarnel_ui::strings::fill(*text, args);
}

namespace strings {

namespace detail {

inline constexpr std::array<std::string_view, 2> kFiles{
    "Interface\\FrameXML\\GlobalStrings.lua",
    "Interface\\GlueXML\\GlueStrings.lua",
};

// A fixed set of ASCII characters, so the result depends on no locale and the bytes of a
// multi-byte character never count as blank.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trim_start(s);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Digits and lower-case letters fail as well, so SLOT_1 or "local NAME" is no key and its line is
// dropped.
bool is_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
    return true;
}

std::string lossy(std::string_view bytes) {
    return quarnel_bytes::utf8_lossy(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace detail

std::span<const std::string_view> files() { return detail::kFiles; }

std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= raw.size()) break;  // a trailing backslash is dropped
        const char e = raw[++i];
        if (e >= '0' && e <= '9') {
            unsigned value = 0;
            std::size_t digits = 0;
            // Takes three digits at most: in \0651 the digits 0, 6 and 5 give 65, an 'A', and the
            // 1 stays ordinary text.
            while (digits < 3 && i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
                value = value * 10 + static_cast<unsigned>(raw[i] - '0');
                ++digits;
                ++i;
            }
            // The digit loop stops one past the last digit and the outer loop steps again; without
            // this the character after the escape would be lost.
            --i;
            // Three digits can name more than a byte holds: the value wraps (300 is a comma).
            out += static_cast<char>(value % 256);
            continue;
        }
        switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            // Covers \" and \\, and any other escaped character stands for itself.
            default: out += e; break;
        }
    }
    return out;
}

std::optional<Pair> parse_line(std::string_view line) {
    line = detail::trim(line);
    if (line.size() >= 2 && line.starts_with("--")) return std::nullopt;
    // The first equals sign splits the line, so one inside the quoted text stays part of the
    // value.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = detail::trim(line.substr(0, eq));
    if (!detail::is_key(key)) return std::nullopt;
    const std::string_view value = detail::trim_start(line.substr(eq + 1));
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    // The closing quote: the first one no backslash escapes.
    std::size_t close = std::string_view::npos;
    // Starts behind the opening quote and jumps over each escaped character. In "a\"b" the quote
    // at index 3 is skipped and close becomes 5.
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
            continue;
        }
        if (value[i] == '"') {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = detail::trim_start(value.substr(close + 1));
    if (rest.starts_with(';')) rest = detail::trim_start(rest.substr(1));
    // Anything else behind the quote, such as a concatenation, means the quoted part is not the
    // whole value, so the line is refused.
    if (!rest.empty() && !rest.starts_with("--")) return std::nullopt;
    // Decimal escapes can write bytes that are not valid UTF-8, which is why the conversion runs
    // again after unescape.
    return Pair{std::string(key), detail::lossy(unescape(value.substr(1, close - 1)))};
}

std::vector<Pair> parse(std::string_view bytes) {
    const std::string text = detail::lossy(bytes);
    std::vector<Pair> out;
    std::string_view rest = text;
    while (true) {
        const auto lf = rest.find('\n');
        // Without a further newline lf is npos and this takes all that is left, so a last line
        // with no line end is still parsed before the loop stops.
        std::string_view line = rest.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (auto pair = parse_line(line)) out.push_back(std::move(*pair));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return out;
}

Strings read(const quarnel_formats::chain::Chain& chain) {
    Strings out;
    for (std::string_view file : detail::kFiles) {
        auto bytes = chain.read_file(file);
        if (!bytes) continue;
        const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // Repeated keys within one file also resolve to the last one, because parse keeps file
        // order.
        for (auto& [key, value] : parse(view)) out.map.insert_or_assign(std::move(key), std::move(value));
    }
    return out;
}

void load(engine::Commands commands) {
    Strings strings;
    if (const auto folder = quarnel_formats::install::game_data()) {
        if (auto chain = quarnel_formats::open_chain(*folder)) strings = read(*chain);
    }
    // Runs on every path, so the resource is queued even when the map stayed empty.
    commands.insert_resource(std::move(strings));
}

engine::SystemConfigs make_load() { return engine::system<&load>("skarrow::strings::load"); }

}  // namespace strings
}  // namespace quarnel_app::skarrow
