// Report analysis: turns the scan record, the addon's raw sources and the host's answers into the
// gap lists of a report, and the two rules the rest of the harness shares: the error key and the
// census of the stock interface's globals. Nothing here parses Lua or XML; the corpus-wide counts
// depend on these exact text rules.
#include "quarnel_app/tools/addon_harness/analysis.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quarnel_app/tools/addon_harness/scan_text.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness {

namespace report_rules {

bool is_quote_byte(char c) { return c == '"' || c == '\''; }

bool ascii_word_byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The identifier an assignment's "=" at `sign` writes: the last part of the text before it, split
// at line feeds, ";", spaces and tabs. The walk back stops at the first ASCII byte that can be
// neither a separator nor part of a name, so a text of chained "=" stays linear.
std::optional<std::string_view> assigned_name(std::string_view text, size_t sign) {
    const std::string_view before = scan_text::trim_end(text.substr(0, sign));
    size_t start = before.size();
    while (start > 0) {
        const char c = before[start - 1];
        if (c == '\n' || c == ';' || c == ' ' || c == '\t') break;
        // Example: "local foo =" gives foo, while "t.foo =" gives nothing because the dot stops
        // the walk. Bytes beyond ASCII are walked over and left for is_ident to judge.
        if (uint8_t(c) < 0x80 && !ascii_word_byte(c)) return std::nullopt;
        --start;
    }
    const std::string_view name = before.substr(start);
    if (!is_ident(name)) return std::nullopt;
    return name;
}

// The next position of one byte, asked from positions that never decrease: a search is repeated
// only once the last answer lies behind, so each rule walks its text once however many
// occurrences ask.
class NextByte {
public:
    NextByte(std::string_view text, char byte) : text_(text), byte_(byte) {}
    size_t from(size_t at) {
        // Once a search has found nothing, that answer stands for good, since no later position
        // can find the byte either.
        if (!searched_ || (found_ != std::string_view::npos && found_ < at)) {
            found_ = text_.find(byte_, at);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    char byte_;
    // Tells the npos of a new object from the npos of a search that found nothing.
    bool searched_ = false;
    size_t found_ = std::string_view::npos;
};

// What follows a closing quote that makes the literal part of a larger expression.
bool continues_expression(std::string_view rest) {
    // Only spaces and tabs are skipped, so a line feed after the quote ends the expression.
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    rest = rest.substr(start);
    if (rest.starts_with("..") || rest.starts_with("==") || rest.starts_with("~=")) return true;
    if (rest.starts_with("and ") || rest.starts_with("or ")) return true;
    return std::string_view("*+-/%^<>").find(rest.front()) != std::string_view::npos;
}

// Maps each name to the non-empty literals assigned to it anywhere in the text, in order and with
// repeats. T = "A" followed by T = "B" gives T both A and B, since a text scan cannot tell which
// one holds at a later use. A literal that is only part of an expression, as in T = "A" .. x, is
// left out.
std::map<std::string, Texts> literal_assignments(std::string_view text) {
    std::map<std::string, Texts> literals;
    NextByte double_quote(text, '"');
    NextByte single_quote(text, '\'');
    for (size_t sign = text.find('='); sign != std::string_view::npos; sign = text.find('=', sign + 1)) {
        // The first "=" of a comparison is dropped here, and the second by the next test, which
        // sees the first one before it.
        if (sign + 1 < text.size() && text[sign + 1] == '=') continue;
        if (sign > 0 && std::string_view("<=>~").find(text[sign - 1]) != std::string_view::npos) continue;
        const std::string_view value = scan_text::trim_start(text.substr(sign + 1));
        if (value.empty()) continue;
        const auto name = assigned_name(text, sign);
        if (!name || !is_quote_byte(value.front())) continue;
        // The value is the tail of the text, so the difference in length is its offset. That
        // offset never falls from one sign to the next, as NextByte requires.
        const size_t open = text.size() - value.size();
        const size_t close = (value.front() == '"' ? double_quote : single_quote).from(open + 1);
        if (close == std::string_view::npos) continue;
        if (continues_expression(text.substr(close + 1))) continue;
        if (close > open + 1) literals[std::string(*name)].emplace_back(text.substr(open + 1, close - open - 1));
    }
    return literals;
}

// Arguments split at the commas outside quotes and brackets.
std::vector<std::string_view> split_arguments(std::string_view text) {
    // The pieces are not trimmed, and an empty text gives one empty piece. "Frame", nil, {1, 2}
    // gives three, because the comma inside the braces does not split.
    std::vector<std::string_view> arguments;
    size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (is_quote_byte(c)) {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    arguments.push_back(text.substr(start));
    return arguments;
}

// Collects the fourth argument of CreateFrame calls. A quoted one is taken as it stands:
// CreateFrame("Frame", "F", UIParent, "A") gives A. A plain name instead gives all the literals
// that the text assigns to it. Repeats are kept, and missing_templates removes them.
Texts create_frame_templates(std::string_view text) {
    constexpr std::string_view WORD = "CreateFrame";
    const auto literals = literal_assignments(text);
    Texts names;
    NextByte opening(text, '(');
    NextByte closing(text, ')');
    // Occurrences with no parenthesis of their own share the next call's arguments: split once.
    size_t split_open = std::string_view::npos;
    std::vector<std::string_view> arguments;
    for (size_t at = text.find(WORD); at != std::string_view::npos; at = text.find(WORD, at + 1)) {
        const size_t open = opening.from(at + WORD.size());
        if (open == std::string_view::npos) continue;
        const size_t close = closing.from(open + 1);
        if (close == std::string_view::npos) continue;
        if (open != split_open) {
            arguments = split_arguments(text.substr(open + 1, close - open - 1));
            split_open = open;
        }
        if (arguments.size() < 4) continue;
        const std::string_view fourth = scan_text::trim(arguments[3]);
        // Three bytes are the least for two quotes with something between them, so an empty
        // literal names no template.
        if (fourth.size() >= 3 && is_quote_byte(fourth.front()) && fourth.back() == fourth.front()) {
            names.emplace_back(fourth.substr(1, fourth.size() - 2));
        } else if (const auto it = literals.find(std::string(fourth)); it != literals.end()) {
            names.insert(names.end(), it->second.begin(), it->second.end());
        }
    }
    return names;
}

// Finds the attribute only where nothing stands between the word, the "=" and the quote. The value
// is kept whole, commas included, and an empty one is dropped.
Texts inherits_values(std::string_view text) {
    constexpr std::string_view WORD = "inherits=";
    Texts values;
    NextByte double_quote(text, '"');
    NextByte single_quote(text, '\'');
    for (size_t at = text.find(WORD); at != std::string_view::npos; at = text.find(WORD, at + 1)) {
        const size_t open = at + WORD.size();
        if (open >= text.size() || !is_quote_byte(text[open])) continue;
        const size_t close = (text[open] == '"' ? double_quote : single_quote).from(open + 1);
        if (close == std::string_view::npos) continue;
        if (close > open + 1) values.emplace_back(text.substr(open + 1, close - open - 1));
    }
    return values;
}

std::string joined(const Texts& kinds, size_t from, size_t count) {
    std::string out;
    for (size_t i = from; i < from + count && i < kinds.size(); ++i) {
        if (!out.empty()) out += ", ";
        out += kinds[i];
    }
    return out;
}

// All of them when at most four, else the first three and how many more.
std::string shortened(const Texts& kinds) {
    // The limit of four means the text never says "+1 more": five kinds give the first three and
    // "+2 more".
    if (kinds.size() <= 4) return joined(kinds, 0, kinds.size());
    return fmt::format("{} +{} more", joined(kinds, 0, 3), kinds.size() - 3);
}

// An empty row can mean that there is no oracle, that it does not know the method, or that no kind
// has it; callers treat these alike. The reference points into the oracle or to a static, so it
// must not outlive the oracle.
const Texts& row_of(const std::optional<MethodOracle>& oracle, const std::string& method) {
    static const Texts NONE;
    if (!oracle) return NONE;
    const auto it = oracle->rows.find(method);
    return it == oracle->rows.end() ? NONE : it->second;
}

// Sorts the method calls by how much is known of their receiver. A kind told by the scan or by
// kind_of is checked against the oracle's row, and a mismatch is reported as missing. A method
// called on a receiver of unknown kind can only be ambiguous, so it is reported with the kinds
// that have or lack it. One method can end up in both lists.
MethodGaps method_texts(const SourceScan& scan, const NameSet& plain_candidates,
                        const std::optional<MethodOracle>& oracle, const KindOfGlobal& kind_of) {
    std::map<std::string, NameSet> kinds_called_on;
    NameSet untold;
    for (const auto& [kind, method] : scan.kind_methods)
        if (plain_candidates.contains(method)) kinds_called_on[method].insert(kind);
    for (const auto& [receiver, method] : scan.receiver_methods) {
        if (!plain_candidates.contains(method)) continue;
        if (auto kind = kind_of(receiver))
            kinds_called_on[method].insert(std::move(*kind));
        else
            untold.insert(method);
    }

    MethodGaps gaps;
    for (const auto& [method, kinds] : kinds_called_on) {
        const Texts& row = row_of(oracle, method);
        for (const std::string& kind : kinds) {
            // Without an oracle all rows are empty, so each call on a known kind reads "on no
            // kind".
            if (row.empty())
                gaps.kind_methods_missing.push_back(fmt::format("{}:{} (on no kind)", kind, method));
            else if (std::find(row.begin(), row.end(), kind) == row.end())
                gaps.kind_methods_missing.push_back(fmt::format("{}:{} (on {})", kind, method, shortened(row)));
        }
    }
    // The lines were gathered by method but begin with the kind, so they are sorted again.
    std::sort(gaps.kind_methods_missing.begin(), gaps.kind_methods_missing.end());

    static const Texts NO_ROSTER;
    const Texts& roster = oracle ? oracle->roster : NO_ROSTER;
    for (const std::string& method : plain_candidates) {
        // Methods whose receivers were all told have been judged by kind above and are not
        // ambiguous.
        if (!scan.loose_methods.contains(method) && !untold.contains(method)) continue;
        const Texts& row = row_of(oracle, method);
        // A method on no kind is left to unresolved_from, and one on the whole roster fits
        // whatever the receiver is. In a roster of 10, a row of 6 is worded as "missing on" and a
        // row of 5 as "only on".
        if (row.empty() || row.size() >= roster.size()) continue;
        // Most kinds have it: name the few that lack it; else name the few that have it.
        const std::string where = roster.size() < 2 * row.size()
                                      ? fmt::format("missing on {}", shortened(only_on(roster, row)))
                                      : fmt::format("only on {}", joined(row, 0, row.size()));
        gaps.ambiguous_methods.push_back(fmt::format("{} ({})", method, where));
    }
    return gaps;
}

// Lists the globals with string keys, one to a line, as name, tab and Lua type, for census_pairs
// to split. Its own table is a local, so it does not show up in the census. Sorting makes the
// answer independent of the order of pairs().
std::string_view census_chunk() {
    return "local lines = {}\n"
           "for key, value in pairs(_G) do\n"
           "  if type(key) == \"string\" then table.insert(lines, key .. \"\\t\" .. type(value)) end\n"
           "end\n"
           "table.sort(lines)\n"
           "return table.concat(lines, \"\\n\")\n";
}

// Splits at the first tab and drops a line without one: "print\tfunction\r\n" gives print and
// function.
std::vector<std::pair<std::string, std::string>> census_pairs(std::string_view answer) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start < answer.size()) {
        // The last line may have no line feed; it then ends with the text, and the next start lies
        // past the end.
        const size_t line_feed = std::min(answer.find('\n', start), answer.size());
        std::string_view line = answer.substr(start, line_feed - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const size_t tab = line.find('\t'); tab != std::string_view::npos)
            pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        start = line_feed + 1;
    }
    return pairs;
}

bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Quoted runs become 'X'; an apostrophe between letters or digits (don't) stays.
std::string mask_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool after_close = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\'') {
            out += c;
            after_close = false;
            ++i;
            continue;
        }
        // In "can't find 'foo.lua'" the first mark has a letter on both sides and stays, while the
        // second follows a space and opens a quote. The result is "can't find 'X'".
        const bool apostrophe =
            !after_close && i > 0 && i + 1 < text.size() && ascii_alnum(text[i - 1]) && ascii_alnum(text[i + 1]);
        if (apostrophe) {
            out += c;
            ++i;
            continue;
        }
        out += "'X'";
        const size_t close = text.find('\'', i + 1);
        // A quote that never closes swallows the rest of the message, so "near 'abc" also ends in
        // 'X'.
        if (close == std::string_view::npos) break;
        i = close + 1;
        after_close = true;
    }
    return out;
}

// A file-and-line location such as 'X']:12: or Foo.lua:7.
bool is_location(std::string_view word) {
    // The last colon is optional. What remains must end in digits with a colon before them:
    // "'X']:12:" and "Foo.lua:7" pass, a bare "12:" does not.
    if (word.ends_with(':')) word.remove_suffix(1);
    size_t digits = 0;
    while (digits < word.size() && word[word.size() - 1 - digits] >= '0' && word[word.size() - 1 - digits] <= '9')
        ++digits;
    return digits > 0 && digits < word.size() && word[word.size() - 1 - digits] == ':';
}

// The files that can be read, each with its text, in the given order.
SourceTexts read_sources(const Path& folder, const Texts& files) {
    SourceTexts sources;
    for (const std::string& path : files)
        if (auto text = read_text(folder, path)) sources.emplace_back(path, std::move(*text));
    return sources;
}

}  // namespace report_rules

// A called function or used table is missing when it was neither a global before the addon nor
// defined by the addon itself. Methods cannot be settled that way, so those not defined as fields
// here or in a dependency become candidates. The plain candidates are what method_gaps checks
// against the oracle.
CallGaps missing_calls(const SourceScan& scan, const NameSet& globals_before, const NameSet& dependency_members) {
    CallGaps gaps;
    for (const std::string& name : scan.calls)
        if (!globals_before.contains(name) && !scan.defined.contains(name)) gaps.missing_calls.push_back(name);
    for (const std::string& name : scan.tables)
        if (!globals_before.contains(name) && !scan.defined.contains(name)) gaps.missing_tables.push_back(name);
    for (const std::string& name : scan.methods) {
        if (scan.fields_defined.contains(name) || dependency_members.contains(name)) continue;
        // Reading the name as a field is how code tests for a method before calling it.
        (scan.fields_read.contains(name) ? gaps.tested_candidates : gaps.plain_candidates).insert(name);
    }
    return gaps;
}

// The set reports a name once, however many files use it. Taking texts that are already read lets
// a caller share one reading with missing_inherits.
Texts missing_templates(UiScript& host, const SourceTexts& sources) {
    NameSet missing;
    for (const auto& [path, text] : sources) {
        for (std::string& name : report_rules::create_frame_templates(text))
            if (!host.has_framexml_template(name)) missing.insert(std::move(name));
    }
    return {missing.begin(), missing.end()};
}

Texts missing_templates(UiScript& host, const Path& folder, const Texts& files) {
    return missing_templates(host, report_rules::read_sources(folder, files));
}

Texts missing_inherits(UiScript& host, const SourceTexts& sources) {
    NameSet missing;
    for (const auto& [path, text] : sources) {
        // The path is lower-cased for the test only, so a file ending in .XML counts too.
        if (!quarnel_bytes::ascii_lower(path).ends_with(".xml")) continue;
        for (std::string& value : report_rules::inherits_values(text))
            if (!host.has_framexml_template(value) && !host.has_font_object(value)) missing.insert(std::move(value));
    }
    return {missing.begin(), missing.end()};
}

Texts missing_inherits(UiScript& host, const Path& folder, const Texts& files) {
    return missing_inherits(host, report_rules::read_sources(folder, files));
}

// Keeps the names that the oracle places on no kind. Without an oracle that is all of them.
Texts unresolved_from(const NameSet& names, const std::optional<MethodOracle>& oracle) {
    Texts unresolved;
    for (const std::string& name : names)
        if (report_rules::row_of(oracle, name).empty()) unresolved.push_back(name);
    return unresolved;
}

// Lends the host's widget_kind to method_texts, which itself needs no host. The host is held by
// reference and only for the length of the call.
MethodGaps method_gaps(UiScript& host, const SourceScan& scan, const NameSet& plain_candidates,
                       const std::optional<MethodOracle>& oracle) {
    return report_rules::method_texts(scan, plain_candidates, oracle,
                                      [&](std::string_view name) { return host.widget_kind(name); });
}

// Reduces a message to a key that is equal for the same error raised elsewhere, by removing places
// and quoted names. [string "Foo.lua"]:12: attempt to call global 'Bar' (a nil value) becomes
// attempt to call global 'X' (a nil value).
std::string normalise_error(std::string_view message) {
    // The last "error: " counts when there are several, and it stays in the key. The traceback is
    // cut afterwards, so only one that follows it matters.
    if (const size_t at = message.rfind("error: "); at != std::string_view::npos) message = message.substr(at);
    if (const size_t at = message.find("stack traceback:"); at != std::string_view::npos)
        message = message.substr(0, at);
    std::string text(scan_text::trim(message));
    // Both kinds of quote must be one kind before mask_quoted, which knows only the single one.
    std::replace(text.begin(), text.end(), '"', '\'');
    // Masking comes before the split into words, because a quoted name may hold spaces.
    text = report_rules::mask_quoted(text);

    // White space is judged by code point, and each run of it becomes one space in the key.
    const std::u32string points = scan_text::decode(text);
    std::string key;
    size_t i = 0;
    while (i < points.size()) {
        if (scan_text::is_space(points[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < points.size() && !scan_text::is_space(points[end])) ++end;
        const std::string word = scan_text::encode(std::u32string_view(points).substr(i, end - i));
        i = end;
        // After masking, a chunk name is split into "[string" and a word like "'X']:12:". Both are
        // dropped, so neither file nor line reaches the key.
        if (word == "[string" || report_rules::is_location(word)) continue;
        if (!key.empty()) key += ' ';
        key += word;
    }
    return key;
}

// Takes the census in a host of its own. An empty list means that the host could not be set up or
// the chunk failed, as a Lua state that answers has globals to list.
std::vector<std::pair<std::string, std::string>> surface() {
    auto host = seated_host({}, std::nullopt, StockLoadBudget::Set);
    if (!host) return {};
    const auto answer = host->eval_string(report_rules::census_chunk());
    if (!answer) return {};
    return report_rules::census_pairs(*answer);
}

}  // namespace quarnel_app::addon_harness
