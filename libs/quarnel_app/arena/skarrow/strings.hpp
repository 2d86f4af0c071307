// The served game's global strings the arena's tooltips quote ("SPELL_RANGE", "HONOR_HIGHEST_RANK"
// ...): the two global string files are scanned line by line once at start-up, without running any
// script, and every simple assignment of a quoted text to an upper-case key is kept.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::skarrow {

// Key to text (resource); filled once at start-up, empty when nothing could be read.
struct Strings {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map;

    // The stored text of the key, or nothing.
    [[nodiscard]] std::optional<std::string_view> line(std::string_view key) const;
    // The stored text with its slots filled from `args`, or nothing when the key is absent.
    [[nodiscard]] std::optional<std::string> filled(std::string_view key,
                                                    std::span<const quarnel_ui::strings::Arg> args) const;
};

namespace strings {

using Pair = std::pair<std::string, std::string>;

// The two files, in the order they are read; a later file's key replaces an earlier one's.
std::span<const std::string_view> files();

// The value bytes between the quotes with their escapes resolved; a decimal escape of one to three
// digits writes its value modulo 256.
std::string unescape(std::string_view raw);
// One line: (key, text) when it is a simple assignment of a double-quoted text to an upper-case
// key, optionally followed by a semicolon and a trailing comment; none for every other line.
std::optional<Pair> parse_line(std::string_view line);
// Every pair of one file's bytes, in file order (invalid UTF-8 replaced).
std::vector<Pair> parse(std::string_view bytes);
// The map built from the chain's two files; a file the chain cannot serve is skipped.
Strings read(const quarnel_formats::chain::Chain& chain);

// Start-up system: reads the installation's strings and queues the `Strings` resource (empty
// without an installation or when its archives cannot be opened).
void load(engine::Commands commands);
engine::SystemConfigs make_load();

}  // namespace strings
}  // namespace quarnel_app::skarrow
