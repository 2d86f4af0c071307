// Names that the served game's own data and servers fix: file names inside its archives, the logon
// challenge's game name, its client ini file and section, the folders of its stock addons. Each is
// built from the two tags below, which are spelt only as their bytes; the program's own names never
// use them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_formats::data_names {

// The game's three-letter tag and the eight-letter prefix of its stock addons, as the data spells them.
inline constexpr std::array<char, 3> GAME_TAG{0x57, 0x6F, 0x57};
inline constexpr std::array<char, 8> STOCK_PREFIX{0x42, 0x6C, 0x69, 0x7A, 0x7A, 0x61, 0x72, 0x64};

namespace detail {
inline std::string lower(std::string_view s) { return quarnel_bytes::ascii_lower(s); }
inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}
}  // namespace detail

inline std::string game_tag() { return {GAME_TAG.begin(), GAME_TAG.end()}; }
inline std::string game_tag_lower() { return detail::lower(game_tag()); }
// The tag with its first letter upper case and the rest lower case.
inline std::string game_tag_title() {
    std::string s = game_tag_lower();
    if (!s.empty()) s.front() = detail::upper(std::string(1, s.front())).front();
    return s;
}
inline std::string stock_prefix() { return {STOCK_PREFIX.begin(), STOCK_PREFIX.end()}; }
inline std::string stock_prefix_lower() { return detail::lower(stock_prefix()); }
// The first five letters of the stock prefix, upper case.
inline std::string stock_short() { return detail::upper(stock_prefix().substr(0, 5)); }

// The game name of the logon challenge: the tag and a zero byte.
inline std::array<uint8_t, 4> logon_game_name() {
    return {uint8_t(GAME_TAG[0]), uint8_t(GAME_TAG[1]), uint8_t(GAME_TAG[2]), 0};
}
// The client's ini file in the data folder and the section that holds its settings.
inline std::string client_ini_file() { return game_tag_title() + ".ini"; }
inline std::string client_ini_section() { return game_tag() + " Config"; }
// The folder of a stock addon: the prefix, an underscore and the addon's own name ("AuctionUI").
inline std::string stock_addon(std::string_view name) { return stock_prefix() + "_" + std::string(name); }
// The logo texture of the glue screens.
inline std::string glue_logo_texture() { return "Interface\\Glues\\Common\\Glues-" + game_tag() + "-Logo"; }

}  // namespace quarnel_formats::data_names
