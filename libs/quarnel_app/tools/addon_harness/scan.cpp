// The addon source scan: reads Lua and layout XML as text, without running it, and collects the
// names the code uses and defines and the method calls it makes on widgets of a known kind. There
// is no parser here on purpose: the survey's corpus-wide counts are built from these exact
// character rules, so they stay simple, linear and reproducible.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "engine/core/utf8.hpp"
#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/scan_text.hpp"

// ---- code points and character classes (shared with the report analysis) -----------------------

namespace quarnel_app::addon_harness::scan_text {

// ICU's U8_NEXT moves `at` past at least one byte and sets a negative value for an ill-formed
// sequence, which becomes one U+FFFD. The result therefore has no more elements than the text has
// bytes, and the reserve is enough.
std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : char32_t(c));
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogates and values above U+10FFFF have no UTF-8 form, so they are replaced before
        // encoding.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
        out += engine::utf8::encode(c);
    }
    return out;
}

// Accepts more than Lua's ASCII identifiers: letters of any script and the Unicode number
// categories count too. ASCII is decided first, without a property lookup. A superscript two, for
// example, can continue a word but is refused by is_ident_start.
bool is_ident_char(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
    switch (u_charType(UChar32(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

bool is_ident_start(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z';
    return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}

// The Unicode property covers line feeds, tabs and the no-break space, so the trims remove more
// than the plain spaces that the passes below step over between a name and its sign.
bool is_space(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }

// Checks the whole name: "_1" passes, while "1a", "a.b" and the empty string fail. Callers use
// this to turn away left sides that are more than a plain name.
bool is_ident(std::u32string_view name) {
    if (name.empty() || (name.front() >= U'0' && name.front() <= U'9')) return false;
    for (char32_t c : name)
        if (!is_ident_char(c)) return false;
    return true;
}

// Returns the run of identifier characters at `start` and the index just after it. The first
// character is not held to the start rule, so "3d" reads as one word. With no such character
// there, or with `start` at the end, the word is empty and the index stays at `start`, which
// callers must handle if they loop.
std::pair<std::u32string_view, size_t> read_word(std::u32string_view text, size_t start) {
    if (start >= text.size()) return {{}, start};
    size_t end = start;
    while (end < text.size() && is_ident_char(text[end])) ++end;
    return {text.substr(start, end - start), end};
}

std::u32string_view trim_start(std::u32string_view text) {
    size_t from = 0;
    while (from < text.size() && is_space(text[from])) ++from;
    return text.substr(from);
}

std::u32string_view trim_end(std::u32string_view text) {
    size_t to = text.size();
    while (to > 0 && is_space(text[to - 1])) --to;
    return text.substr(0, to);
}

std::u32string_view trim(std::u32string_view text) { return trim_end(trim_start(text)); }

std::string_view trim_start(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t at = 0;
    while (at < length) {
        // The step is taken on a copy, and `at` follows only once the character proves to be a
        // space. The cut thus falls on a character boundary, and an ill-formed byte ends the trim
        // and stays in the text.
        int32_t next = at;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !is_space(char32_t(c))) break;
        at = next;
    }
    return text.substr(size_t(at));
}

std::string_view trim_end(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t at = int32_t(text.size());
    while (at > 0) {
        int32_t before = at;
        UChar32 c = 0;
        // U8_PREV steps back over a whole sequence, so a multi-byte space is removed as one
        // character and not byte by byte.
        U8_PREV(bytes, 0, before, c);
        if (c < 0 || !is_space(char32_t(c))) break;
        at = before;
    }
    return text.substr(0, size_t(at));
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace quarnel_app::addon_harness::scan_text

namespace quarnel_app::addon_harness {

namespace source_scan {

using scan_text::decode;
using scan_text::encode;
using scan_text::is_ident_char;
using scan_text::is_ident_start;
using KindMap = std::map<std::string, std::optional<std::string>>;

bool is_quote(char32_t c) { return c == U'"' || c == U'\''; }

// Comments go whatever `keep` says; strings are kept whole or blanked to `""` (long strings to
// their line feeds only). Unterminated strings and comments run to the end of the text.
std::u32string strip(std::u32string_view text, bool keep) {
    std::u32string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    // Finds the first "]]" from `from` on; the bound j + 1 < n keeps the second bracket inside the
    // text.
    const auto find_close_brackets = [&](size_t from) {
        for (size_t j = from; j + 1 < n; ++j)
            if (text[j] == U']' && text[j + 1] == U']') return j;
        return std::u32string_view::npos;
    };
    while (i < n) {
        const char32_t c = text[i];
        if (is_quote(c)) {
            // A backslash skips the character after it, so an escaped quote does not close the
            // string: in "a\"b" `close` goes 1, 2, 4, 5 and stops at the last quote. A backslash
            // at the very end can carry `close` past n, hence the min below.
            size_t close = i + 1;
            while (close < n && text[close] != c) close += text[close] == U'\\' ? 2 : 1;
            const size_t end = std::min(close, n);
            if (keep) {
                out.push_back(c);
                out.append(text.substr(i + 1, end - (i + 1)));
                out.push_back(c);
            } else {
                // The empty pair keeps a string value visible as an operand, so the name and
                // receiver passes see the signs around it but none of the words inside it.
                out.append(U"\"\"");
            }
            i = close < n ? close + 1 : n;
        } else if (c == U'-' && i + 1 < n && text[i + 1] == U'-') {
            // A block comment must be tested before the line comment, since both begin with two
            // dashes. Its line feeds are copied out so that the line-based passes still split the
            // code after it in the same places.
            if (i + 3 < n && text[i + 2] == U'[' && text[i + 3] == U'[') {
                const size_t close = find_close_brackets(i + 4);
                const size_t end = close == std::u32string_view::npos ? n : close;
                for (size_t j = i + 4; j < end; ++j)
                    if (text[j] == U'\n') out.push_back(U'\n');
                i = close == std::u32string_view::npos ? n : close + 2;
            } else {
                // The line feed itself is not consumed; the next round copies it like ordinary
                // text, so the code on the following line does not join this one.
                const size_t line_feed = text.find(U'\n', i + 2);
                i = line_feed == std::u32string_view::npos ? n : line_feed;
            }
        } else if (c == U'[' && i + 1 < n && text[i + 1] == U'[') {
            const size_t close = find_close_brackets(i + 2);
            const size_t end = close == std::u32string_view::npos ? n : close;
            if (keep) {
                out.append(U"[[");
                out.append(text.substr(i + 2, end - (i + 2)));
                out.append(U"]]");
            } else {
                for (size_t j = i + 2; j < end; ++j)
                    if (text[j] == U'\n') out.push_back(U'\n');
            }
            i = close == std::u32string_view::npos ? n : close + 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// Layout comments go before the Lua rules run over the file; their line feeds stay so that line
// numbers keep their places.
std::string strip_xml_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find("<!--", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        // The search starts after the four characters of the opening mark, so its own dashes
        // cannot also serve as part of the closing mark.
        const size_t close = text.find("-->", open + 4);
        const size_t end = close == std::string_view::npos ? text.size() : close;
        for (size_t j = open + 4; j < end; ++j)
            if (text[j] == '\n') out.push_back('\n');
        at = close == std::string_view::npos ? text.size() : close + 3;
    }
    return out;
}

// Lines split at line feeds; a carriage return right before a line feed goes with it.
std::vector<std::u32string_view> lines_of(std::u32string_view text) {
    std::vector<std::u32string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t line_feed = text.find(U'\n', start);
        if (line_feed == std::u32string_view::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        size_t end = line_feed;
        if (end > start && text[end - 1] == U'\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = line_feed + 1;
    }
    return lines;
}

bool starts_with(std::u32string_view text, std::u32string_view prefix) {
    // substr clamps its length, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// The first "=" that is neither part of "==" nor the second half of "<=", ">=", "~=", "==".
std::optional<size_t> assignment_sign(std::u32string_view text) {
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] != U'=') continue;
        if (p + 1 < text.size() && text[p + 1] == U'=') continue;
        if (p > 0) {
            const char32_t before = text[p - 1];
            if (before == U'<' || before == U'=' || before == U'>' || before == U'~') continue;
        }
        return p;
    }
    return std::nullopt;
}

template <class Visit>
void for_each_word(std::u32string_view text, Visit&& visit) {
    size_t i = 0;
    while (i < text.size()) {
        if (!is_ident_char(text[i])) {
            ++i;
            continue;
        }
        const auto [word, end] = scan_text::read_word(text, i);
        visit(word);
        i = end;
    }
}

bool upper_initial(std::u32string_view word) { return !word.empty() && scan_text::is_upper(word.front()); }

// First pass: calls, tables, methods, field reads and writes, and the names of function statements.
void name_pass(std::u32string_view text, SourceScan& scan) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (!is_ident_start(text[i])) {
            ++i;
            continue;
        }
        const char32_t prev = i > 0 ? text[i - 1] : U'\0';
        const bool after_dot = i > 0 && prev == U'.';
        const bool after_colon = i > 0 && prev == U':';
        const bool free = !after_dot && !after_colon;
        const auto [word, j] = scan_text::read_word(text, i);
        size_t k = j;
        while (k < n && text[k] == U' ') ++k;
        // U+0000 stands for the end of the text; it equals none of the signs compared below.
        const char32_t next = k < n ? text[k] : U'\0';
        const bool up = upper_initial(word);
        if (free && next == U'(' && up) scan.calls.insert(encode(word));
        // `a.b = 1` defines b, while `a.b == 1` and a bare `a.b` read it. `a.b(` is neither, so a
        // call through a dot leaves no field entry.
        if (after_dot) {
            if (next != U'(' && next != U'=')
                scan.fields_read.insert(encode(word));
            else if (next == U'=')
                (k + 1 < n && text[k + 1] == U'=' ? scan.fields_read : scan.fields_defined).insert(encode(word));
        }
        if (after_colon && next == U'(' && up) scan.methods.insert(encode(word));
        if (free && (next == U'.' || next == U':') && up) scan.tables.insert(encode(word));
        // For `function Foo.Bar:Baz()` Foo goes into `defined`, and Bar and Baz into
        // `fields_defined`. An anonymous `function(` has no name start after the spaces and adds
        // nothing.
        if (word == U"function" && j < n) {
            size_t m = j;
            while (m < n && text[m] == U' ') ++m;
            if (m < n && is_ident_start(text[m])) {
                auto [name, end] = scan_text::read_word(text, m);
                scan.defined.insert(encode(name));
                while (end < n && (text[end] == U'.' || text[end] == U':')) {
                    const auto [segment, after] = scan_text::read_word(text, end + 1);
                    if (segment.empty()) break;
                    scan.fields_defined.insert(encode(segment));
                    end = after;
                }
            }
        }
        // The walk resumes right after the word, not after a function's whole name, so that name
        // is visited again as ordinary words: `function Foo:Bar()` also puts Foo into `tables` and
        // Bar into `methods`.
        i = j;
    }
}

// Second pass: simple assignment targets. A target the right side names again (`X = X or {}`)
// defines nothing.
void assignment_pass(std::u32string_view text, SourceScan& scan) {
    for (std::u32string_view line : lines_of(text)) {
        line = scan_text::trim_start(line);
        if (starts_with(line, U"local ")) line.remove_prefix(6);
        const size_t sign = line.find(U'=');
        if (sign == std::u32string_view::npos) continue;
        const std::u32string_view left = line.substr(0, sign);
        // The right side's words, gathered once for however many targets the left side lists.
        std::set<std::u32string_view> right_words;
        for_each_word(line.substr(sign), [&](std::u32string_view word) { right_words.insert(word); });
        size_t start = 0;
        // `a, b = 1, a` defines b only, since a is among the right side's words. The loop also
        // runs for the piece after the last comma, and empty pieces are skipped.
        while (start <= left.size()) {
            const size_t comma = std::min(left.find(U',', start), left.size());
            const std::u32string_view target = scan_text::trim(left.substr(start, comma - start));
            if (!target.empty() && scan_text::is_ident(target) && !right_words.contains(target))
                scan.defined.insert(encode(target));
            start = comma + 1;
        }
    }
}

// The first occurrence of `needle` outside strings: one before which the right side holds an even
// number of quote characters. The count runs along with the search, so a long line full of
// occurrences inside strings stays linear.
std::optional<size_t> first_outside_strings(std::u32string_view right, std::u32string_view needle) {
    size_t quotes = 0;
    size_t counted = 0;
    for (size_t at = right.find(needle); at != std::u32string_view::npos; at = right.find(needle, at + 1)) {
        for (; counted < at; ++counted) quotes += is_quote(right[counted]) ? 1 : 0;
        if (quotes % 2 == 0) return at;
    }
    return std::nullopt;
}

// Compares code points with the bytes of `b`, so `b` is expected to be ASCII. Adding 32 folds A to
// Z onto a to z; everything else must match exactly.
bool same_ascii_ci(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char32_t x = a[i];
        char32_t y = char32_t(uint8_t(b[i]));
        if (x >= U'A' && x <= U'Z') x += 32;
        if (y >= U'A' && y <= U'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// The kind a global CreateFrame call at `at` names with its literal first argument.
std::optional<std::string> created_frame_kind(std::u32string_view right, size_t at) {
    const std::u32string_view before = scan_text::trim_end(right.substr(0, at));
    if (!before.empty() && (before.back() == U'.' || before.back() == U':')) return std::nullopt;
    std::u32string_view after = scan_text::trim_start(right.substr(at + std::u32string_view(U"CreateFrame").size()));
    if (after.empty() || after.front() != U'(') return std::nullopt;
    after = scan_text::trim_start(after.substr(1));
    if (after.empty() || !is_quote(after.front())) return std::nullopt;
    const size_t close = after.find(after.front(), 1);
    if (close == std::u32string_view::npos) return std::nullopt;
    const std::u32string_view kind = after.substr(1, close - 1);
    // Returns the spelling of the list, not that of the source, so two bindings that differ only
    // in letter case count as the same kind in record_kind.
    for (std::string_view known : WIDGET_KINDS)
        if (same_ascii_ci(kind, known)) return std::string(known);
    return std::nullopt;
}

// The order decides: once a CreateFrame stands outside strings, its answer is final even when it
// names no known kind, and the texture and font string calls are not looked for.
std::optional<std::string> bound_kind(std::u32string_view right) {
    if (const auto at = first_outside_strings(right, U"CreateFrame")) return created_frame_kind(right, *at);
    if (first_outside_strings(right, U":CreateTexture")) return std::string("Texture");
    if (first_outside_strings(right, U":CreateFontString")) return std::string("FontString");
    return std::nullopt;
}

// A name bound to two different kinds (or to a kind and to anything else) keeps no kind.
void record_kind(KindMap& kinds, std::string name, std::optional<std::string> kind) {
    const auto it = kinds.find(name);
    if (it == kinds.end())
        kinds.emplace(std::move(name), std::move(kind));
    else if (it->second != kind)
        it->second.reset();
}

// Needs the text with strings kept, since the kind is read from a string literal. Only single
// plain names are taken: `a.b = ...` and `a, b = ...` fail is_ident. An ordinary assignment such
// as `x = 5` is recorded as well, with no kind, so it cancels a widget binding of x elsewhere in
// the file.
KindMap local_kinds(std::u32string_view kept) {
    KindMap kinds;
    for (std::u32string_view line : lines_of(kept)) {
        const auto sign = assignment_sign(line);
        if (!sign) continue;
        std::u32string_view name = scan_text::trim(line.substr(0, *sign));
        if (starts_with(name, U"local ")) name = scan_text::trim(name.substr(6));
        if (!scan_text::is_ident(name)) continue;
        record_kind(kinds, encode(name), bound_kind(line.substr(*sign + 1)));
    }
    return kinds;
}

// Matches whole words only: `for` is not found in `format` or `_for`. `at` must not exceed the
// text's size, because substr would throw.
bool keyword_at(std::u32string_view text, size_t at, std::u32string_view keyword) {
    if (text.substr(at, keyword.size()) != keyword) return false;
    if (at > 0 && is_ident_char(text[at - 1])) return false;
    const size_t after = at + keyword.size();
    return after >= text.size() || !is_ident_char(text[after]);
}

// Loop variables and parameters: their kind is never told by a binding.
NameSet binders(std::u32string_view kept) {
    NameSet names;
    const auto collect = [&](std::u32string_view binder_text) {
        for_each_word(binder_text, [&](std::u32string_view word) {
            if (scan_text::is_ident(word)) names.insert(encode(word));
        });
    };
    for (size_t i = 0; i < kept.size(); ++i) {
        if (keyword_at(kept, i, U"for")) {
            // The window starts just past the three letters of the keyword and is cut at 200
            // characters, which keeps the work per loop bounded. `for k, v in pairs(t)` yields k
            // and v, and `for i = 1, 10 do` yields i from the part before the sign.
            const std::u32string_view window = kept.substr(i + 3, 200);
            const size_t in = window.find(U" in ");
            if (in != std::u32string_view::npos)
                collect(window.substr(0, in));
            else if (const auto sign = assignment_sign(window))
                collect(window.substr(0, *sign));
            else
                collect(window);
        } else if (keyword_at(kept, i, U"function")) {
            // Eight is the length of `function`. Words before the opening parenthesis are the
            // function's own name and are left out: `function Foo(self, x)` yields self and x, and
            // `...` yields nothing.
            const std::u32string_view window = kept.substr(i + 8, 400);
            const size_t open = window.find(U'(');
            if (open == std::u32string_view::npos) continue;
            const size_t close = window.find(U')', open + 1);
            if (close == std::u32string_view::npos) continue;
            collect(window.substr(open + 1, close - open - 1));
        }
    }
    return names;
}

// Method calls `receiver:Method(`: on a bound kind, on an untold receiver, or on a plain global.
void receiver_pass(std::u32string_view text, const KindMap& kinds, SourceScan& scan) {
    const size_t n = text.size();
    for (size_t c = 0; c < n; ++c) {
        if (text[c] != U':') continue;
        if (c + 1 < n && text[c + 1] == U':') continue;
        size_t m = c + 1;
        while (m < n && text[m] == U' ') ++m;
        const auto [method, after] = scan_text::read_word(text, m);
        size_t k = after;
        while (k < n && text[k] == U' ') ++k;
        if (method.empty() || k >= n || text[k] != U'(' || !upper_initial(method)) continue;
        size_t end = c;
        while (end > 0 && text[end - 1] == U' ') --end;
        size_t start = end;
        while (start > 0 && is_ident_char(text[start - 1])) --start;
        const std::u32string_view receiver = text.substr(start, end - start);
        // In `a.b:Show()` the word before the colon is b, but it is a field and not the variable
        // b, so looking it up in `kinds` could pick the wrong widget. After a call or an index, as
        // in `f():Show()` and `t[1]:Show()`, the receiver is empty. All of these become loose
        // methods.
        const bool expression_tail =
            start > 0 && (text[start - 1] == U')' || text[start - 1] == U'.' || text[start - 1] == U':' ||
                          text[start - 1] == U']');
        if (receiver.empty() || expression_tail) {
            scan.loose_methods.insert(encode(method));
            continue;
        }
        const auto bound = kinds.find(encode(receiver));
        if (bound == kinds.end())
            scan.receiver_methods.emplace(encode(receiver), encode(method));
        else if (bound->second)
            scan.kind_methods.emplace(*bound->second, encode(method));
        else
            scan.loose_methods.insert(encode(method));
    }
}

}  // namespace source_scan

std::string strip_lua(std::string_view text, bool keep_strings) {
    return scan_text::encode(source_scan::strip(scan_text::decode(text), keep_strings));
}

bool is_ident(std::string_view name) { return scan_text::is_ident(scan_text::decode(name)); }

// Pass text from strip_lua with its strings kept; with blanked strings a CreateFrame binding would
// lose its kind.
std::map<std::string, std::optional<std::string>> local_widget_kinds(std::string_view kept_text) {
    return source_scan::local_kinds(scan_text::decode(kept_text));
}

NameSet binder_names(std::string_view kept_text) { return source_scan::binders(scan_text::decode(kept_text)); }

// Adds to `scan`, so calling it for several files gathers them into one result. The kinds are
// built anew for each file, and a binding in one file does not affect receivers in another.
void scan_source(std::string_view file_name, std::string_view text, SourceScan& scan) {
    // Declared outside the branch because `text` is a view that points into it afterwards.
    std::string without_comments;
    if (!is_lua(file_name)) {
        without_comments = source_scan::strip_xml_comments(text);
        text = without_comments;
    }
    const std::u32string points = scan_text::decode(text);
    // Two forms of the same text are needed: names and receivers are read where strings are
    // blanked, while kinds and binders come from the form that keeps them. The two are matched by
    // name and not by position, so their different lengths do not matter.
    const std::u32string blanked = source_scan::strip(points, false);
    const std::u32string kept = source_scan::strip(points, true);
    source_scan::name_pass(blanked, scan);
    source_scan::assignment_pass(blanked, scan);
    auto kinds = source_scan::local_kinds(kept);
    // Runs before receiver_pass so that a loop variable or parameter loses its kind. If `f` is
    // bound to a Button in one place and is a parameter in another, `f:Show()` counts as a loose
    // method throughout the file.
    for (const std::string& binder : source_scan::binders(kept)) source_scan::record_kind(kinds, binder, std::nullopt);
    source_scan::receiver_pass(blanked, kinds, scan);
}

// The returned reference points into `cache` and is good only while that entry exists. The set
// holds the field names defined by all the addon's listed sources, including the names after a dot
// or colon in function statements.
const NameSet& methods_defined_by(const Path& folder, std::string_view name, MethodCache& cache) {
    if (const auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
    SourceScan scan;
    if (const auto manifest = manifest_path(folder, name)) {
        if (const auto toc = read_manifest(*manifest)) {
            for (const auto& [path, text] : source_texts(folder, name, toc->files())) scan_source(path, text, scan);
        }
    }
    // An addon without a readable manifest is stored with an empty set too, so a later call with
    // the same cache does not try the files again. The rest of the scan is dropped.
    return cache.emplace(std::string(name), std::move(scan.fields_defined)).first->second;
}

}  // namespace quarnel_app::addon_harness
