// The captions and messages of the pre-game screens in the installed copy's language: the string
// assignments of the game's two glue string files, read once at start-up without running any Lua.
// Every lookup carries the caller's English fallback, so the screens work without the archives.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ecs/fwd.hpp"

namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::glue_strings {

inline constexpr std::string_view kGlueStringsPath = "Interface\\GlueXML\\GlueStrings.lua";
inline constexpr std::string_view kGlueLocalizationPath = "Interface\\GlueXML\\GlueLocalization.lua";

// Looked up by std::string_view without building a key.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using StringMap = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

// Key (the game's global string name, "OKAY") → text. Always present after start-up, empty when no
// archives were available; read-only afterwards.
struct GlueStrings {
    StringMap texts;

    // The stored text when the key is present (even an empty one), otherwise the fallback.
    [[nodiscard]] std::string text(std::string_view key, std::string_view fallback) const;
};

// The same through an optional table: no table gives the fallback.
[[nodiscard]] std::string text_or(const GlueStrings* strings, std::string_view key, std::string_view fallback);

// The string assignments of one file's text, one per line: `KEY = "text"` with the escapes \n, \t,
// \r (dropped) and \<c> (c itself). Anything else is skipped; a later line replaces an earlier key.
// Invalid UTF-8 reads as U+FFFD.
StringMap parse_glue_strings(std::string_view text);

// The lines of the localisation file's `function Localize()` body, each followed by a line feed;
// none when the text ends before the "end" in the first column that closes it.
std::optional<std::string> localize_body(std::string_view text);

// Both files through the chain: the glue strings, then the locale overrides on top. A file that
// cannot be read is logged and left out. No chain gives the empty table.
GlueStrings read_glue_strings(const quarnel_formats::chain::Chain* chain);

// Start-up, after the world assets open: inserts `GlueStrings`, empty without game data.
void load_glue_strings(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::glue_strings
