/*
 * Turns the text of a who query into a WhoRequest. parse splits the text into words and sends each
 * to the prefix rules or the plain-word rules, which fill one shared accumulator; class and race
 * bits are gathered apart from the request and turned into its masks at the end. A word that fails
 * to match its prefix's table falls back to free text, so a mistyped class is still searched for.
 */
#include "quarnel_app/interface/ui_social/query.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_social::query {

namespace {

// Ids missing from this list, such as 6 and 10, can't be set by a c- word, whatever names they may
// have.
constexpr std::array<uint32_t, 9> kClassIds{1, 2, 3, 4, 5, 7, 8, 9, 11};
constexpr std::array<uint32_t, 8> kRaceIds{1, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t kMinLevel = 1, kMaxLevel = 100;

std::optional<std::pair<std::string_view, std::string_view>> class_pair(uint32_t id) {
    // Tested before the cast to eight bits, which would otherwise turn id 257 into id 1.
    if (id > 0xFF) return std::nullopt;
    return ui_unit::class_names(uint8_t(id));
}
std::optional<std::pair<std::string_view, std::string_view>> race_pair(uint32_t id) {
    if (id > 0xFF) return std::nullopt;
    return ui_unit::race_names(uint8_t(id));
}

// An optional plus sign and ASCII digits whose value fits in 32 bits.
std::optional<uint32_t> level_number(std::string_view text) {
    const auto value = quarnel_ui::script::unsigned_decimal(text);
    // A larger value is refused rather than cut down: 4294967296 gives none, where the cast alone
    // would give 0.
    if (!value || *value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return uint32_t(*value);
}

// Typed levels are pulled into range instead of refused: 0 becomes 1 and 250 becomes 100.
uint32_t limit(uint32_t level) { return std::clamp(level, kMinLevel, kMaxLevel); }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The masks start at 0 so that parse can tell "no class named" from a real choice.
struct Accumulated {
    WhoRequest request;
    uint32_t classes = 0, races = 0;
};

// A word without a meaningful prefix: a level, a level range or free text.
void plain_word(Accumulated& out, std::string word) {
    WhoRequest& r = out.request;
    // Splits at the first hyphen, so "10-20-30" has no valid upper number and stays whole as text.
    // A leading hyphen is no range: "-20" drops through to the free-text line below.
    if (const size_t hyphen = word.find('-'); hyphen != std::string::npos && hyphen != 0) {
        const auto low = level_number(std::string_view(word).substr(0, hyphen));
        const auto high = level_number(std::string_view(word).substr(hyphen + 1));
        if (low && high) {
            r.level_min = limit(*low);
            // An upper level below the lower one is raised to it: "30-20" asks for 30 to 30.
            r.level_max = limit(std::max(*low, *high));
        } else {
            r.search_terms.push_back(std::move(word));
        }
        return;
    }
    if (word.find('-') == std::string::npos)
        if (const auto level = level_number(word)) {
            r.level_min = r.level_max = limit(*level);
            return;
        }
    r.search_terms.push_back(std::move(word));
}

// Repeated words differ by prefix: a second n- or g- replaces the first, while c-, r- and z- add
// up. The fallback text has lost its prefix, so an unmatched "c-foo" is searched as "foo".
void prefixed_word(Accumulated& out, char letter, std::string value,
                   const quarnel_formats::area_table::AreaTableCatalog* areas) {
    WhoRequest& r = out.request;
    switch (quarnel_bytes::ascii_lower(letter)) {
        case 'n': r.player_name = std::move(value); return;
        case 'g': r.guild_name = std::move(value); return;
        case 'c':
            if (const auto bit = mask_bit(value, kClassIds, class_pair)) out.classes |= *bit;
            else r.search_terms.push_back(std::move(value));
            return;
        case 'r':
            if (const auto bit = mask_bit(value, kRaceIds, race_pair)) out.races |= *bit;
            else r.search_terms.push_back(std::move(value));
            return;
        case 'z':
            if (const auto zone = areas ? areas->id_for_name(value) : std::nullopt) r.zones.push_back(*zone);
            else r.search_terms.push_back(std::move(value));
            return;
        default:
            // An unknown prefix is dropped and the rest read as a plain word: "x-20" means level
            // 20.
            if (!value.empty()) plain_word(out, std::move(value));
            return;
    }
}

}  // namespace

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '"') {
            // Quotes may open in mid-word: z-"Dark Hill" 20 gives the words "z-Dark Hill" and
            // "20".
            quoted = !quoted;
            ++at;
            continue;
        }
        // The blank's length is in bytes and may exceed one, so the index moves on by that length
        // and not by 1.
        if (const size_t blank = quarnel_ui::toc::white_space_at(text, at); blank > 0) {
            if (quoted) word.append(text.substr(at, blank));
            else if (!word.empty()) words.push_back(std::exchange(word, {}));
            at += blank;
            continue;
        }
        word.push_back(text[at]);
        ++at;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::optional<uint32_t> mask_bit(std::string_view word, std::span<const uint32_t> ids, const NamesOf& names) {
    for (const uint32_t id : ids) {
        // A bit past the mask's 32 names no class or race the server can match.
        if (id >= 32) continue;
        const auto pair = names(id);
        if (!pair) continue;
        if (quarnel_bytes::ascii_iequals(word, pair->first) || quarnel_bytes::ascii_iequals(word, pair->second))
            return uint32_t(1) << id;
    }
    return std::nullopt;
}

WhoRequest parse(std::string_view text, const quarnel_formats::area_table::AreaTableCatalog* areas) {
    Accumulated out;
    // Without a level word the range stays 0 to 100; a typed level never gives a minimum below 1.
    out.request.level_min = 0;
    out.request.level_max = kMaxLevel;
    for (std::string& word : split_words(text)) {
        // The first character must be a letter, which leaves "5-10" to the range rule.
        if (word.size() >= 2 && is_ascii_letter(word[0]) && word[1] == '-') {
            const char letter = word[0];
            prefixed_word(out, letter, word.substr(2), areas);
        } else {
            plain_word(out, std::move(word));
        }
    }
    // An empty mask would match nobody, so naming no class sets all 32 bits. Naming ids 1 and 4
    // gives 2 + 16 = 18.
    out.request.class_mask = out.classes != 0 ? out.classes : 0xFFFFFFFFu;
    out.request.race_mask = out.races != 0 ? out.races : 0xFFFFFFFFu;
    return out.request;
}

}  // namespace quarnel_app::ui_social::query
