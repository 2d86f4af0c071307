#include "quarnel_app/interface/text_filter.hpp"

#include <re2/re2.h>
#include <re2/set.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::text_filter {

struct PatternList::Set {
    re2::RE2::Set set{re2::RE2::DefaultOptions, re2::RE2::UNANCHORED};
    bool built = false;
};

PatternList::PatternList() : set(std::make_unique<Set>()) {}
PatternList::~PatternList() = default;
PatternList::PatternList(PatternList&&) noexcept = default;
PatternList& PatternList::operator=(PatternList&&) noexcept = default;

namespace {

using cvars::ascii_lower;

std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool masked_type(uint8_t t) {
    return t <= 8 || t == 14 || t == 20 || t == 21 || t == 88 || t == 92;
}

// The engine's own \b, \w and \W know only ASCII words, so "caf" would be a whole word in "café".
// Here a word character is a letter, a combining mark or a number of any script, or the underscore.
constexpr std::string_view kWordChars = "\\pL\\pM\\pN_";
const std::string kWord = "[" + std::string(kWordChars) + "]";
const std::string kNotWord = "[^" + std::string(kWordChars) + "]";
// The name of the group that holds the word of alternative n.
std::string word_group(size_t n) { return "qword" + std::to_string(n); }

// One alternative of a source at its top level: its text, with the word boundaries at its two ends
// taken off (a boundary inside stays in the text).
struct Alternative {
    bool starts_word = false;
    bool ends_word = false;
    std::string text;
};

bool repeats(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// Splits a translated source into its top-level alternatives, rewriting \w and \W on the way.
// `touched` tells whether anything changed.
std::vector<Alternative> alternatives(std::string_view src, bool& touched) {
    std::vector<Alternative> out(1);
    int depth = 0;
    bool in_class = false;
    for (size_t i = 0; i < src.size(); ++i) {
        std::string& text = out.back().text;
        const char c = src[i];
        if (c == '\\' && i + 1 < src.size()) {
            const char e = src[++i];
            if (e == 'Q') {  // a quoted run, to its \E or the end
                const size_t stop = src.find("\\E", i + 1);
                const size_t end = stop == std::string_view::npos ? src.size() : stop + 2;
                text += src.substr(i - 1, end - (i - 1));
                i = end - 1;
            } else if (e == 'w') {
                text += in_class ? std::string(kWordChars) : kWord;
                touched = true;
            } else if (e == 'W' && !in_class) {
                text += kNotWord;
                touched = true;
            } else if (e == 'b' && !in_class && depth == 0 && text.empty() &&
                       !(i + 1 < src.size() && repeats(src[i + 1]))) {
                out.back().starts_word = true;
                touched = true;
            } else {
                text += '\\';
                text += e;
            }
            continue;
        }
        if (in_class) {
            if (c == '[' && i + 1 < src.size() && src[i + 1] == ':') {  // [:alpha:] inside a class
                const size_t stop = src.find(":]", i + 2);
                const size_t end = stop == std::string_view::npos ? src.size() : stop + 2;
                text += src.substr(i, end - i);
                i = end - 1;
                continue;
            }
            if (c == ']') in_class = false;
            text += c;
            continue;
        }
        if (c == '[') {
            in_class = true;
            text += c;
            // A ] right after the opening (or its ^) is a member, not the end.
            if (i + 1 < src.size() && src[i + 1] == '^') text += src[++i];
            if (i + 1 < src.size() && src[i + 1] == ']') text += src[++i];
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (c == '|' && depth == 0) {
            out.emplace_back();
            continue;
        }
        text += c;
    }
    // Boundaries that close an alternative: its text ends in an unescaped \b.
    auto ends_in_boundary = [](const std::string& t) {
        if (t.size() < 2 || t.back() != 'b') return false;
        size_t slashes = 0;
        for (size_t k = t.size() - 1; k > 0 && t[k - 1] == '\\'; --k) ++slashes;
        return slashes % 2 == 1;
    };
    for (Alternative& a : out)
        while (ends_in_boundary(a.text)) {
            a.text.resize(a.text.size() - 2);
            a.ends_word = true;
            touched = true;
        }
    return out;
}

// The source the filter compiles: unchanged when it holds no word class or boundary. With a
// boundary at an end of an alternative, each alternative reads (the character before, or the start)
// (its word, in a named group) (the character after, or the end, when it ends on a boundary); an
// alternative without a boundary at its start takes any one byte before it, so that every
// alternative starts one character ahead of its word and the leftmost word still wins. A search
// that goes on behind an earlier match starts at the last character of that match.
std::string word_aware(std::string_view source, size_t& groups) {
    groups = 0;
    bool touched = false;
    const std::vector<Alternative> alts = alternatives(source, touched);
    if (!touched) return std::string(source);
    const bool bounded =
        std::any_of(alts.begin(), alts.end(), [](const Alternative& a) { return a.starts_word || a.ends_word; });
    std::string out;
    for (size_t n = 0; n < alts.size(); ++n) {
        const Alternative& a = alts[n];
        if (n) out += '|';
        if (!bounded) {
            out += a.text;
            continue;
        }
        out += a.starts_word ? "(?:^|" + kNotWord + ")" : std::string("(?:^|\\C)");
        out += "(?P<" + word_group(n) + ">" + a.text + ")";
        if (a.ends_word) out += "(?:" + kNotWord + "|$)";
    }
    if (bounded) groups = alts.size();
    return out;
}

}  // namespace

std::string translate(std::string_view p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 == p.size()) {
                out += '\\';
                break;
            }
            const char next = p[++i];
            if (next == '<' || next == '>') {
                out += "\\b";
            } else {
                out += '\\';
                out += next;
            }
            continue;
        }
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

PatternList PatternList::compile(const std::vector<FilterPattern>& patterns, std::string_view name) {
    PatternList list;
    std::vector<std::string> sources;
    for (const FilterPattern& p : patterns) {
        size_t groups = 0;
        std::string source = word_aware(translate(p.pattern), groups);
        auto re = std::make_unique<re2::RE2>(source, re2::RE2::Quiet);
        if (!re->ok()) {
            engine::log::warn("skipping {} expression \"{}\" (record ID {}): {}", name, escaped(p.pattern), p.id,
                              re->error());
            continue;
        }
        std::vector<int> words;
        const auto& named = re->NamedCapturingGroups();
        for (size_t n = 0; n < groups; ++n)
            if (auto it = named.find(word_group(n)); it != named.end()) words.push_back(it->second);
        list.expressions.push_back(std::move(re));
        list.word_groups.push_back(std::move(words));
        sources.push_back(std::move(source));
    }
    if (sources.empty()) return list;
    std::string error;
    bool ok = true;
    for (const std::string& s : sources)
        if (list.set->set.Add(s, &error) < 0) {
            ok = false;
            break;
        }
    if (ok) ok = list.set->set.Compile();
    if (!ok) {
        engine::log::error("{}: the pattern set would not build ({}) \xE2\x80\x94 the filter is off", name,
                           error.empty() ? std::string("out of memory") : error);
        list.set = std::make_unique<Set>();
        return list;
    }
    list.set->built = true;
    return list;
}

std::vector<int> PatternList::matching(std::string_view text) const {
    std::vector<int> out;
    if (!set || !set->built) return out;
    set->set.Match(text, &out);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The leftmost match of expression `i` at or behind byte `at` of the lowered text, as the byte span
// to mask. `padded` is the lowered text behind one byte of padding, so that an expression that reads
// the character before its word can look at the one before `at` while the start of the text stays
// where it is.
std::optional<std::pair<size_t, size_t>> next_span(const PatternList& list, size_t i, std::string_view padded,
                                                  size_t at) {
    const re2::RE2& re = *list.expressions[i];
    const std::vector<int>& words = list.word_groups[i];
    const std::string_view lowered = padded.substr(1);
    if (at > lowered.size()) return std::nullopt;
    if (words.empty()) {
        re2::StringPiece match;
        if (!re.Match(lowered, at, lowered.size(), re2::RE2::UNANCHORED, &match, 1)) return std::nullopt;
        const size_t start = size_t(match.data() - lowered.data());
        return std::pair{start, start + match.size()};
    }
    std::vector<re2::StringPiece> groups(size_t(re.NumberOfCapturingGroups()) + 1);
    // From the start the text is searched as it is; further on from the character before `at`,
    // which the padding keeps from being the start of the text.
    const bool found = at == 0 ? re.Match(lowered, 0, lowered.size(), re2::RE2::UNANCHORED, groups.data(),
                                          int(groups.size()))
                               : re.Match(padded, at, padded.size(), re2::RE2::UNANCHORED, groups.data(),
                                          int(groups.size()));
    if (!found) return std::nullopt;
    for (int g : words)
        if (groups[size_t(g)].data()) {
            const size_t start = size_t(groups[size_t(g)].data() - lowered.data());
            return std::pair{start, start + groups[size_t(g)].size()};
        }
    return std::nullopt;
}

}  // namespace

void TextFilter::mask_uncached(std::string& line) {
    std::string padded = '\0' + ascii_lower(line);
    auto lowered = [&padded] { return std::string_view(padded).substr(1); };
    std::vector<int> pending = profanity.matching(lowered());
    size_t k = 0;
    while (k < pending.size()) {
        const int i = pending[k];
        size_t at = 0;
        bool masked = false;
        for (;;) {
            const auto span = next_span(profanity, size_t(i), padded, at);
            if (!span || span->first == span->second) break;
            const auto [start, end] = *span;  // offsets into the lowered copy, the same as the line's
            std::string mask;
            for (size_t n = start; n < end; ++n) {
                mask += kMaskAlphabet[next_mask];
                next_mask = (next_mask + 1) % 8;
            }
            line.replace(start, end - start, mask);
            padded.replace(start + 1, end - start, mask);
            masked = true;
            if (end >= lowered().size()) break;
            at = end;
        }
        if (masked) {
            std::vector<int> again = profanity.matching(lowered());
            std::erase_if(again, [i](int m) { return m <= i; });
            pending = std::move(again);
            k = 0;
        } else {
            ++k;
        }
    }
}

bool should_drop(const TextFilter& f, const TextFilterSwitches& sw, uint8_t chat_type, uint8_t chat_tag, bool local_gm,
                 std::string_view text) {
    if (local_gm || chat_type == 91 || chat_tag == 3 || text.empty() || !sw.spam || f.spam.expressions.empty())
        return false;
    return !f.spam.matching(ascii_lower(text)).empty();
}

void mask_chat(TextFilter& f, const TextFilterSwitches& sw, uint8_t chat_type, std::string& line) {
    if (!masked_type(chat_type) || !sw.profanity || line.empty() || f.profanity.expressions.empty()) return;
    f.mask_uncached(line);
}

TextFilter load_lists(const quarnel_formats::chain::Chain* chain) {
    TextFilter filter;
    if (!chain) return filter;
    auto profanity = quarnel_formats::text_filter_lists::load_chat_profanity(*chain);
    auto spam = quarnel_formats::text_filter_lists::load_spam_messages(*chain);
    if (!profanity) engine::log::warn("chat profanity filter unavailable: {}", profanity.error().to_string());
    if (!spam) engine::log::warn("chat spam filter unavailable: {}", spam.error().to_string());
    filter.profanity = PatternList::compile(profanity.value_or(std::vector<FilterPattern>{}), "chat profanity filter");
    filter.spam = PatternList::compile(spam.value_or(std::vector<FilterPattern>{}), "chat spam filter");
    engine::log::info("chat filters: {} profanity expressions, {} spam expressions", filter.profanity.expressions.size(),
                      filter.spam.expressions.size());
    return filter;
}

namespace {

void load_text_filter_lists(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets).get().chain) return;
    std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets).get().chain;
    commands.insert_resource(load_lists(chain.get()));
}

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<TextFilterSwitches> switches) {
    const auto& change = ev.event();
    if (change.name.empty()) return;
    if (change.is("profanityFilter")) switches.edit().profanity = change.flag();
    if (change.is("spamFilter")) switches.edit().spam = change.flag();
}

}  // namespace

void TextFilterPlugin::build(engine::App& app) {
    app.add_observer("text_filter::on_cvar", &on_cvar);
    app.init_resource<TextFilterSwitches>();
    app.init_resource<TextFilter>();
    app.add_systems(engine::Startup, engine::system<&load_text_filter_lists>()
                                          .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::text_filter
