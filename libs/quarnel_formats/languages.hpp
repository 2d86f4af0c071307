// The spoken languages: their localised names, the base language of each race, the word pools of
// each language, and the garbling of speech a listener does not understand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::languages {

using LocalNames = std::array<std::optional<std::string>, 8>;

struct Languages {
    static Languages from_rows(const std::vector<std::pair<uint32_t, std::string>>& rows);
    // (id, name) of the rows named in that locale, in file order.
    [[nodiscard]] std::vector<std::pair<uint32_t, std::string_view>> names(size_t locale) const;
    std::vector<std::pair<uint32_t, LocalNames>> rows;
};

struct DefaultLanguages {
    [[nodiscard]] std::optional<std::string_view> name(uint32_t race, size_t locale) const;
    std::unordered_map<uint32_t, LocalNames> by_race;
};

struct LanguagePool {
    std::vector<std::string> words;
    std::vector<std::vector<uint32_t>> by_len;  // by length in bytes: indices into words
    [[nodiscard]] size_t count_of_len(size_t len) const { return len < by_len.size() ? by_len[len].size() : 0; }
    void add(std::string word);
};

struct LanguageWords {
    [[nodiscard]] const LanguagePool* pool(uint32_t language) const;
    std::unordered_map<uint32_t, LanguagePool> pools;
};

engine::Result<Languages> load_languages(const chain::Chain& chain);
engine::Result<DefaultLanguages> load_default_languages(const chain::Chain& chain);
engine::Result<LanguageWords> load_language_words(const chain::Chain& chain);

}  // namespace quarnel_formats::languages

namespace quarnel_formats::garble {

struct GarbleSettings {
    size_t max_len = 2048;  // the output holds at most max_len - 1 bytes
    bool keep_tags = false;
    bool keep_punctuation = false;
};

// The hash that picks a word's replacement: case-insensitive for ASCII, '/' read as '\', over at
// most the first 256 bytes; never 0.
uint32_t word_hash(std::string_view word);

std::string garble(const languages::LanguageWords& pools, uint32_t language, uint32_t skill, std::string_view message,
                   const GarbleSettings& settings);
std::string garble_chat(const languages::LanguageWords& pools, uint32_t language, uint32_t skill,
                        std::string_view message);

}  // namespace quarnel_formats::garble
