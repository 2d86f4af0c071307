/*
 * Loads language names, each race's default language and per-language word pools, and uses the
 * pools to render a chat message as a reader of limited skill sees it. The word loader files words
 * by byte length. garble then splits a message into words and hashes each one, and the hash
 * decides both whether the word stays and which pool word replaces it. No random state is
 * involved, so equal inputs give equal output. The name catalogs take no part in garbling.
 */
#include "quarnel_formats/languages.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_int;

namespace languages {

namespace {

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    return rows::read_table(chain, path, std::move(schema), file, fmt::format("reading {}", path));
}

engine::Result<std::vector<std::pair<uint32_t, LocalNames>>> read_language_rows(const chain::Chain& chain) {
    auto s = rows::schema_of("Languages", {{"ID"}});
    rows::add_run(s, "Name", 8, FieldType::String);
    s.add_field("NameFlags", FieldType::U32);
    auto set = read(chain, "Languages.dbc", std::move(s));
    if (!set) return std::unexpected(std::move(set.error()));
    std::vector<std::pair<uint32_t, LocalNames>> out;
    for (const dbc::Record r : set->records()) {
        // A row without an integer id is skipped; a missing name only leaves its own slot empty.
        if (!is_int(r, 0)) continue;
        LocalNames names;
        for (size_t i = 0; i < 8; ++i) names[i] = dbc::str_at(*set, r, 1 + i);
        out.emplace_back(r[0].raw, std::move(names));
    }
    return out;
}

}  // namespace

Languages Languages::from_rows(const std::vector<std::pair<uint32_t, std::string>>& list) {
    Languages out;
    for (const auto& [id, name] : list) {
        LocalNames names;
        // The list carries one name per language, so it goes to locale 0 and the other slots stay
        // empty.
        names[0] = name;
        out.rows.emplace_back(id, std::move(names));
    }
    return out;
}

std::vector<std::pair<uint32_t, std::string_view>> Languages::names(size_t locale) const {
    std::vector<std::pair<uint32_t, std::string_view>> out;
    // There are eight name slots, so 7 is the last valid index.
    if (locale > 7) return out;
    for (const auto& [id, names] : rows) {
        // The views point into rows and hold only while this object lives and its names are
        // unchanged.
        if (names[locale]) out.emplace_back(id, *names[locale]);
    }
    return out;
}

std::optional<std::string_view> DefaultLanguages::name(uint32_t race, size_t locale) const {
    auto it = by_race.find(race);
    if (it == by_race.end() || locale > 7 || !it->second[locale]) return std::nullopt;
    return std::string_view(*it->second[locale]);
}

void LanguagePool::add(std::string word) {
    const size_t len = word.size();
    if (by_len.size() <= len) by_len.resize(len + 1);
    // Stores the index the word is about to get, so this must precede the push. Adding "abc" to an
    // empty pool grows by_len to 4 entries and puts 0 in by_len[3].
    by_len[len].push_back(static_cast<uint32_t>(words.size()));
    words.push_back(std::move(word));
}

const LanguagePool* LanguageWords::pool(uint32_t language) const {
    auto it = pools.find(language);
    return it == pools.end() ? nullptr : &it->second;
}

engine::Result<Languages> load_languages(const chain::Chain& chain) {
    auto list = read_language_rows(chain);
    if (!list) return std::unexpected(std::move(list.error()));
    return Languages{std::move(*list)};
}

engine::Result<DefaultLanguages> load_default_languages(const chain::Chain& chain) {
    auto list = read_language_rows(chain);
    if (!list) return std::unexpected(std::move(list.error()));
    std::unordered_map<uint32_t, LocalNames> by_id;
    for (auto& [id, names] : *list) by_id.insert_or_assign(id, std::move(names));
    dbc::Schema s("ChrRaces");
    rows::add_run(s, "f", 29, FieldType::U32);
    auto races = read(chain, "ChrRaces.dbc", std::move(s));
    if (!races) return std::unexpected(std::move(races.error()));
    DefaultLanguages out;
    for (const dbc::Record r : races->records()) {
        // Column 0 is the race id and column 8 its language id, hence at least nine cells.
        if (r.size() < 9 || !is_int(r, 0) || !is_int(r, 8)) continue;
        // A race whose language has no row gets no entry. The names are copied because several
        // races may share a language.
        if (auto it = by_id.find(r[8].raw); it != by_id.end()) out.by_race.insert_or_assign(r[0].raw, it->second);
    }
    return out;
}

engine::Result<LanguageWords> load_language_words(const chain::Chain& chain) {
    auto set = read(chain, "LanguageWords.dbc",
                    rows::schema_of("LanguageWords", {{"ID"}, {"LanguageID"}, {"Word", FieldType::String}}));
    if (!set) return std::unexpected(std::move(set.error()));
    LanguageWords out;
    for (const dbc::Record r : set->records()) {
        if (r.size() < 2 || !is_int(r, 1)) continue;
        // The pool is created on its language's first word, so a language without words has none
        // and garble leaves its messages ungarbled.
        if (auto w = dbc::str_at(*set, r, 2)) out.pools[r[1].raw].add(std::move(*w));
    }
    return out;
}

}  // namespace languages

namespace garble {

namespace {

// The hash's constants are this program's own; only their being fixed matters.
constexpr uint32_t kSeedA = 0x7FED7FED;
constexpr uint32_t kSeedB = 0xEEEEEEEE;
// Sixteen entries, one for each value of a 4-bit half of a byte.
constexpr std::array<uint32_t, 16> kTable = {0x486E26EE, 0xDCAA16B3, 0xE1918EEF, 0x202DAFDB, 0x341C7DC7, 0x1C365303,
                                             0x40EF2D37, 0x65FD5E49, 0xD6057177, 0x904ECE93, 0x1C38024F, 0x98FD323B,
                                             0xE3061AE7, 0xA39B0FA1, 0x9797F25F, 0xE4444563};
constexpr size_t kMaxWord = 256;
constexpr size_t kMaxReplacement = 18;
// Serves as both the skill ceiling and the modulus for hashes, so a remainder, at most 299, can be
// compared with a skill directly.
constexpr uint32_t kFullSkill = 300;

// One character: its byte length and whether it belongs to words.
std::pair<size_t, bool> next_char(std::string_view s, size_t i) {
    // Requires i < s.size(). The returned length is at least 1, so callers that step by it always
    // advance.
    const auto b = static_cast<uint8_t>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
        const bool word = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '\'';
        return {1, word};
    }
    if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07;
    } else if ((b & 0xFC) == 0xF8) {
        len = 5, cp = b & 0x03;
    } else if ((b & 0xFE) == 0xFC) {
        len = 6, cp = b & 0x01;
    } else {
        return {1, true};  // a stray byte counts as a one-byte word character
    }
    // A sequence cut off by the end of the text falls back to one byte, which also keeps the loop
    // below within s.
    if (i + len > s.size()) return {1, true};
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return {1, true};
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 0xE9, a word
        // character.
        cp = (cp << 6) | (c & 0x3F);
    }
    bool word = false;
    // Everything above 0xFF counts as a word character, punctuation such as U+2014 included.
    if (cp > 0xFF) {
        word = true;
    } else if (cp >= 0xC0 && cp <= 0xDD) {
        // 0xD7 is the multiplication sign, and 0xF7, excluded below, is the division sign.
        word = cp != 0xD7;
    } else if (cp == 0xDF) {
        word = true;
    } else if (cp >= 0xE0) {
        word = cp != 0xF7;
    }
    return {len, word};
}

// The longest prefix of at most `limit` bytes that ends at a character boundary.
std::string_view cut_at_boundary(std::string_view s, size_t limit) {
    if (s.size() <= limit) return s;
    // s is longer than limit here, so s[end] is in range. For "a" followed by C3 A9 and limit 2,
    // end steps back from A9 to 1 and only "a" is kept.
    size_t end = limit;
    while (end > 0 && (static_cast<uint8_t>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

}  // namespace

uint32_t word_hash(std::string_view word) {
    uint32_t a = kSeedA, b = kSeedB;
    for (size_t i = 0; i < word.size() && i < kMaxWord; ++i) {
        uint32_t c = static_cast<uint8_t>(word[i]);
        // Folding ASCII case gives "Hello" and "HELLO" the same hash, and so the same fate and
        // replacement.
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c == '/') c = '\\';
        // c is at most 255, so both indexes stay within 0 to 15. Unsigned arithmetic wraps by
        // definition, and b below must use the a just computed.
        a = (kTable[c / 16] - kTable[c % 16]) ^ (a + b);
        b = c + a + 33u * b + 3u;
    }
    return a == 0 ? 1 : a;
}

std::string garble(const languages::LanguageWords& pools, uint32_t language, uint32_t skill, std::string_view message,
                   const GarbleSettings& settings) {
    // One less than max_len, with 0 handled apart because the unsigned subtraction would wrap to a
    // huge limit.
    const size_t limit = settings.max_len == 0 ? 0 : settings.max_len - 1;
    const languages::LanguagePool* pool = pools.pool(language);
    if (language == 0 || skill >= kFullSkill || !pool) return std::string(cut_at_boundary(message, limit));
    std::string out;
    // Clips to the room left. The subtraction relies on out never exceeding limit, which the
    // replacement loop below also respects.
    auto write = [&](std::string_view bytes) { out.append(bytes.substr(0, std::min(bytes.size(), limit - out.size()))); };
    bool separator_written = false;
    size_t i = 0;
    while (i < message.size()) {
        auto [len, is_word] = next_char(message, i);
        if (is_word) {
            size_t end = i;
            while (end < message.size()) {
                auto [l, w] = next_char(message, end);
                if (!w) break;
                end += l;
            }
            // At most 256 bytes of a word are hashed and written, though i later moves past the
            // whole run.
            const std::string_view word = message.substr(i, std::min(end - i, kMaxWord));
            const uint32_t h = word_hash(word);
            // At skill 150, remainders 0 to 149 keep the word and 150 to 299 replace it; skill 0
            // keeps none.
            if (h % kFullSkill < skill) {
                write(word);
            } else {
                // Looks for the longest pool words no longer than the original: for a 5-byte word
                // and a pool with lengths 3 and 7, k falls to 3. If no length fits, nothing is
                // written for the word.
                for (size_t k = std::min(word.size(), kMaxReplacement); k >= 1; --k) {
                    const size_t count = pool->count_of_len(k);
                    // Skipping empty lengths also keeps the modulo below from dividing by zero.
                    if (count == 0) continue;
                    const std::string& repl = pool->words[pool->by_len[k][h % static_cast<uint32_t>(count)]];
                    for (size_t j = 0; j < repl.size() && out.size() < limit; ++j) {
                        char ch = repl[j];
                        const char m = j < word.size() ? word[j] : '\0';
                        // Case follows the original byte by byte: "Hello" replaced by "gorum"
                        // comes out as "Gorum". Where the original has no ASCII capital, the
                        // replacement letter is lowered.
                        if (m >= 'A' && m <= 'Z') {
                            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
                        } else if (ch >= 'A' && ch <= 'Z') {
                            ch = static_cast<char>(ch - 'A' + 'a');
                        }
                        out.push_back(ch);
                    }
                    break;
                }
            }
            separator_written = false;
            i = end;
        } else if (settings.keep_tags && message[i] == '<') {
            // A tag is copied without garbling, up to and including '>'; if none follows, the rest
            // of the message is copied.
            const size_t close = message.find('>', i);
            const size_t end = close == std::string_view::npos ? message.size() : close + 1;
            write(message.substr(i, end - i));
            i = end;
        } else {
            if (settings.keep_punctuation) {
                // Kept punctuation is written as is; otherwise a run of separators shrinks to one
                // space, so "hi,  you" has a single space between its words.
                write(message.substr(i, len));
            } else if (!separator_written) {
                write(" ");
                separator_written = true;
            }
            i += len;
        }
    }
    // Clipping at limit counts bytes and may split a character, so the result goes through the
    // lossy decoder, unlike the early return, which cuts at a boundary.
    return chain::decode_text_lossy(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

std::string garble_chat(const languages::LanguageWords& pools, uint32_t language, uint32_t skill,
                        std::string_view message) {
    return garble(pools, language, skill, message, GarbleSettings{});
}

}  // namespace garble

}  // namespace quarnel_formats
