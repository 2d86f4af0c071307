/*
 * Finds one setting in an ini file by walking its lines, tracking whether the current section is
 * the wanted one, and turns the value into a number. Section and key names are compared without
 * regard to ASCII case, after trimming.
 */
#include "quarnel_formats/game_ini.hpp"

#include <string>
#include <string_view>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/data_names.hpp"

namespace quarnel_formats::game_ini {

namespace {

using quarnel_bytes::ascii_iequals;

// Plain numbers stop at the first character that is not a digit, so "2 x" gives 2 and "x" gives 0.
uint32_t region_number(std::string_view value) {
    if (value.empty()) return 0;
    if (value.front() == '\'') {
        std::string_view code = value.substr(1);
        if (const size_t quote = code.find('\''); quote != std::string_view::npos) code = code.substr(0, quote);
        code = code.substr(0, 4);
        uint32_t packed = 0;
        // A code shorter than four characters fills the low bytes: 'en' gives 0x656E.
        for (const char c : code) packed = (packed << 8) | static_cast<unsigned char>(c);
        return packed;
    }
    const bool negative = value.front() == '-';
    if (negative) value.remove_prefix(1);
    uint32_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') break;
        number = number * 10u + uint32_t(c - '0');  // wraps, as the client's own reader does
    }
    // Negation is modulo 2^32, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - number : number;
}

}  // namespace

uint32_t client_region(const chain::Chain& chain) {
    const auto bytes = chain.read(data_names::client_ini_file());
    if (!bytes) return 0;
    const std::string text = chain::decode_text_lossy(*bytes);
    const std::string section = data_names::client_ini_section();
    bool in_config = false;
    size_t from = 0;
    // The last line needs no newline: its end becomes the text size, which moves the start past
    // the size and ends the loop.
    while (from <= text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string_view line = std::string_view(text).substr(from, to - from);
        from = to + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = chain::trim_white_space(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Any other section header switches this off again, so keys are read only under the
            // wanted section.
            in_config = ascii_iequals(chain::trim_white_space(line.substr(1, line.size() - 2)), section);
            continue;
        }
        const size_t eq = line.find('=');
        if (!in_config || eq == std::string_view::npos) continue;
        if (ascii_iequals(chain::trim_white_space(line.substr(0, eq)), "region")) {
            return region_number(chain::trim_white_space(line.substr(eq + 1)));
        }
    }
    return 0;
}

}  // namespace quarnel_formats::game_ini
