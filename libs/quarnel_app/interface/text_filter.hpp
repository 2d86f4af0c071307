// The chat text filter: profanity inside chat lines is masked and spam lines are dropped, by the two
// pattern tables of the game's data compiled into regular expressions (RE2: linear time, whatever the
// patterns say). Two settings switch the filters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace re2 {
class RE2;
}  // namespace re2

namespace quarnel_app::text_filter {

using quarnel_formats::text_filter_lists::FilterPattern;

// One compiled table: the expressions that compiled, in table order, and a set of the same sources in
// the same order (member i is expression i). The set may be empty while expressions are not.
struct PatternList {
    PatternList();
    ~PatternList();
    PatternList(PatternList&&) noexcept;
    PatternList& operator=(PatternList&&) noexcept;

    std::vector<std::unique_ptr<re2::RE2>> expressions;
    // Per expression: the capture groups that hold the word itself when the expression matches its
    // word boundaries through the characters around the word (one group per alternative, in order);
    // empty when the whole match is the span to mask.
    std::vector<std::vector<int>> word_groups;
    struct Set;
    std::unique_ptr<Set> set;

    static PatternList compile(const std::vector<FilterPattern>& patterns, std::string_view name);
    // The members of the set that match anywhere in `text`, ascending.
    [[nodiscard]] std::vector<int> matching(std::string_view text) const;
};

// The translation of one table pattern into an expression source: \< and \> are word boundaries,
// ASCII capitals become small letters.
std::string translate(std::string_view pattern);

inline constexpr std::string_view kMaskAlphabet = "!@#$%^&*";

struct TextFilter {
    PatternList profanity;
    PatternList spam;
    uint64_t next_mask = 0;

    void mask_uncached(std::string& line);
};

struct TextFilterSwitches {
    bool profanity = true;
    bool spam = true;
};

// What the chat feed asks, over the two resources.
bool should_drop(const TextFilter& filter, const TextFilterSwitches& switches, uint8_t chat_type, uint8_t chat_tag,
                 bool local_gm, std::string_view text);
void mask_chat(TextFilter& filter, const TextFilterSwitches& switches, uint8_t chat_type, std::string& line);

// Reads both tables from the game's archives and compiles them (no archives: the empty filter).
TextFilter load_lists(const quarnel_formats::chain::Chain* chain);

struct TextFilterPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::text_filter::TextFilterPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::text_filter
