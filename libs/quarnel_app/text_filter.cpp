/*
 * Decides which chat lines are dropped and masks words in the others. Each list compiles into one
 * RE2 set, which tells cheaply which patterns match a line, and into single expressions, which
 * tell where. Patterns and chat text are both lower-cased in ASCII before they meet, so matching
 * ignores case. The lists load once at start-up, after the assets, and the two switches follow
 * console variable changes. Masking edits the caller's line in place.
 */
#include "quarnel_app/text_filter.hpp"

#include <re2/re2.h>
#include <re2/set.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::text_filter {

// RE2 can match a set only after Compile, so built stays false until that has succeeded and
// matching() asks it first.
struct PatternList::Set {
    re2::RE2::Set set{re2::RE2::DefaultOptions, re2::RE2::UNANCHORED};
    bool built = false;
};

PatternList::PatternList() : set(std::make_unique<Set>()) {}
// Defaulted here because Set is complete only in this file, and unique_ptr needs the whole type to
// delete it.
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

}  // namespace

// Turns the word edges \< and \> into RE2's \b and lower-cases the rest, except an escaped letter,
// whose case carries meaning: \<Foo\W becomes \bfoo\W.
std::string translate(std::string_view p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            // A lone backslash at the end is kept, so RE2 rejects the pattern and compile() skips
            // it with a warning.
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

// A source goes into the set in the same order as its expression goes into the list, and a bad
// pattern goes into neither. So an index from the set is also an index into expressions: of three
// patterns with the second bad, the third is number 1 in both.
PatternList PatternList::compile(const std::vector<FilterPattern>& patterns, std::string_view name) {
    PatternList list;
    std::vector<std::string> sources;
    for (const FilterPattern& p : patterns) {
        std::string source = translate(p.pattern);
        auto re = std::make_unique<re2::RE2>(source, re2::RE2::Quiet);
        if (!re->ok()) {
            engine::log::warn("skipping {} expression \"{}\" (record ID {}): {}", name, escaped(p.pattern), p.id,
                              re->error());
            continue;
        }
        list.expressions.push_back(std::move(re));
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
        // The expressions stay in the list, but the fresh set is not built, so matching() finds
        // nothing.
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
    // Ascending order is list order, which mask_uncached relies on when it drops the indices it
    // has passed.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the candidate expressions in list order and masks each one's matches. After a change the
// set is asked again, because the masked text may match other patterns, and only higher indices
// are kept, so the loop ends. If pattern 2 of {2, 5, 7} masks something and the new text matches
// {1, 5}, only 5 is left.
void TextFilter::mask_uncached(std::string& line) {
    std::string lowered = ascii_lower(line);
    std::vector<int> pending = profanity.matching(lowered);
    size_t k = 0;
    while (k < pending.size()) {
        const int i = pending[k];
        const re2::RE2& re = *profanity.expressions[size_t(i)];
        size_t at = 0;
        bool masked = false;
        for (;;) {
            re2::StringPiece match;
            // An empty match would leave the position where it is and loop forever, so it ends
            // this expression's turn.
            if (at > lowered.size() ||
                !re.Match(lowered, at, lowered.size(), re2::RE2::UNANCHORED, &match, 1) || match.empty())
                break;
            const size_t start = size_t(match.data() - lowered.data());  // an offset into the lowered copy
            const size_t end = start + match.size();
            std::string mask;
            for (size_t n = start; n < end; ++n) {
                // The index cycles through 0 to 7 and carries on into the next match and the next
                // line, so equal words can get different masks.
                mask += kMaskAlphabet[next_mask];
                next_mask = (next_mask + 1) % 8;
            }
            // The mask has one character for each byte it covers. Both strings keep their lengths,
            // so an offset found in the lowered copy still fits the line.
            line.replace(start, end - start, mask);
            lowered.replace(start, end - start, mask);
            masked = true;
            if (end >= lowered.size()) break;
            at = end;
        }
        if (masked) {
            std::vector<int> again = profanity.matching(lowered);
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
    // The cheap exemptions come first, so the lowered copy is made only when the spam list is
    // really consulted.
    if (local_gm || chat_type == 91 || chat_tag == 3 || text.empty() || !sw.spam || f.spam.expressions.empty())
        return false;
    return !f.spam.matching(ascii_lower(text)).empty();
}

void mask_chat(TextFilter& f, const TextFilterSwitches& sw, uint8_t chat_type, std::string& line) {
    if (!masked_type(chat_type) || !sw.profanity || line.empty() || f.profanity.expressions.empty()) return;
    f.mask_uncached(line);
}

// The lists fail independently: one that cannot be read is logged and becomes an empty list, while
// the other still works. Without a chain both stay empty.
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
    // Without a chain the empty filter that the plug-in set up stays in place, and it matches
    // nothing.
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
    app.add_systems(engine::Startup, engine::system("load_text_filter_lists", &load_text_filter_lists)
                                          .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::text_filter
