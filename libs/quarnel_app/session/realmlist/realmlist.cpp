#include "quarnel_app/session/realmlist/realmlist.hpp"

#include <charconv>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/chord.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::realmlist {
namespace {

using quarnel_app::bindings::chord::is_white_space;

// The longest usable address, in Unicode scalar values.
constexpr size_t kMaxAddressLetters = 64;

bool address_white_at(std::string_view text, size_t at) {
    return at < text.size() && is_white_space(engine::utf8::next(text, at).value);
}

std::string_view trim_address_leading_white(std::string_view text) {
    size_t at = 0;
    while (address_white_at(text, at)) at += engine::utf8::next(text, at).length;
    return text.substr(at);
}

// Both ends, scalar value by scalar value.
std::string_view trim_address_white(std::string_view text) {
    text = trim_address_leading_white(text);
    size_t end = 0;
    for (size_t at = 0; at < text.size();) {
        const engine::utf8::Next next = engine::utf8::next(text, at);
        if (!is_white_space(next.value)) end = at + next.length;
        at += next.length;
    }
    return text.substr(0, end);
}

bool address_starts_with_nocase(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && quarnel_app::cvars::ascii_iequals(text.substr(0, word.size()), word);
}

// The address inside a configuration line "set realmlist <address>" (with or without "="); any
// other text comes back as it was.
std::string_view strip_config_line(std::string_view text) {
    if (!address_starts_with_nocase(text, "set") || !address_white_at(text, 3)) return text;
    std::string_view rest = trim_address_leading_white(text.substr(3));
    if (!address_starts_with_nocase(rest, "realmlist")) return text;
    rest = trim_address_leading_white(rest.substr(9));
    if (rest.starts_with('=')) rest.remove_prefix(1);
    return trim_address_white(rest);
}

std::string_view strip_address_quotes(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

bool is_address_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// At most 64 scalar values, none white space, none a control character, and well-formed UTF-8
// (a byte that is not text can be neither counted nor dialled).
bool address_letters_usable(std::string_view text) {
    size_t letters = 0;
    for (size_t at = 0; at < text.size();) {
        const engine::utf8::Next next = engine::utf8::next(text, at);
        if (!next.ok || ++letters > kMaxAddressLetters) return false;
        if (is_white_space(next.value) || is_address_control(next.value)) return false;
        at += next.length;
    }
    return true;
}

// "+"? digits, at most 65535.
bool is_address_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    uint16_t port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size();
}

// On the last colon: none is fine, a leading one is not, several mean an IPv6 literal (taken as it
// is), and a single one must be followed by a port.
bool address_port_usable(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return true;
    if (colon == 0) return false;
    if (text.substr(0, colon).find(':') != std::string_view::npos) return true;
    return is_address_port(text.substr(colon + 1));
}

}  // namespace

Realmlist Realmlist::from_env() {
    const std::optional<std::string> host = quarnel_app::switches::host.var();
    if (!host || trim_address_white(*host).empty()) return {};
    return {.address = *host, .fixed = true};
}

void Realmlist::set(std::string_view next) {
    if (fixed || next == address) return;
    address = std::string(next);
}

std::optional<std::string> normalize(std::string_view text) {
    text = trim_address_white(text);
    text = strip_config_line(text);
    text = trim_address_white(strip_address_quotes(text));
    if (text.empty() || !address_letters_usable(text) || !address_port_usable(text)) return std::nullopt;
    return std::string(text);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<Realmlist> realmlist) {
    const cvars::CvarChanged& ev = change.event();
    if (!ev.is("realmList")) return;
    const std::optional<std::string> usable = normalize(ev.value);
    if (!usable) {
        engine::log::warn("cvar realmList: unusable realmlist '{}' ignored", ev.value);
        return;
    }
    // Only a change that is taken marks the resource changed.
    const Realmlist& current = realmlist.get();
    if (!current.fixed && current.address != *usable) realmlist.edit().set(*usable);
}

void RealmlistPlugin::build(engine::App& app) {
    app.add_observer("quarnel_app::realmlist::on_cvar", &on_cvar);
    if (!app.world().has_resource<Realmlist>()) app.insert_resource(Realmlist::from_env());
}

}  // namespace quarnel_app::realmlist
