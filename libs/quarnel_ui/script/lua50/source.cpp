// The two 5.0 forms that 5.1's compiler reads differently or refuses, restored by rewriting the
// source text before it is compiled (the interpreter itself is the distribution's and stays as it
// is), and the loop helper the rewritten loops call.
//
// The scan follows 5.1's lexer token by token, so nothing inside a string, a long string or a
// comment is ever taken for code. Every edit inserts or replaces characters within a line and
// never adds or removes a line break, so positions in messages stay those of the text as written.
#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/lua50.hpp"

namespace quarnel_ui::script::lua50 {

namespace source {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

struct Edit {
    size_t at;
    size_t erase;
    std::string text;
};

// A generic `for` whose expression list is still being read.
struct OpenList {
    size_t after_in;  // where the helper's call opens
    int blocks;       // block and bracket depth at `in`: the list ends at the `do` found there
    int brackets;
    bool empty = true;
};

class Scanner {
public:
    Scanner(std::string_view text, bool loops) : s_(text), loops_(loops) {}

    void scan() {
        while (i_ < s_.size()) step();
    }

    std::vector<Edit> edits;
    bool loop_edits = false;

private:
    enum class ForState { None, AfterFor, AfterName, AfterComma };

    // At `at` (a '[' or ']'): the level of the long bracket "[==[" / "]==]" that starts there, or
    // -1 when the characters there are no long bracket.
    int bracket_level(size_t at, char bracket) const {
        size_t j = at + 1;
        while (j < s_.size() && s_[j] == '=') ++j;
        return j < s_.size() && s_[j] == bracket ? int(j - at - 1) : -1;
    }

    // Skips the long string or long comment whose opening bracket of `level` stands at `open`.
    // A level-0 bracket follows the 5.0 rule: a "[[" inside it nests and the text ends at the
    // matching "]]". 5.1 refuses such a text, so it is re-written with a bracket of a level that
    // does not occur inside it; a text without a nested "[[" reads the same either way.
    void skip_long(size_t open, int level) {
        const size_t start = open + size_t(level) + 2;
        if (level > 0) {
            const std::string close = "]" + std::string(size_t(level), '=') + "]";
            const size_t end = s_.find(close, start);
            i_ = end == std::string_view::npos ? s_.size() : end + close.size();
            return;
        }
        int depth = 0;
        bool nested = false;
        size_t j = start;
        while (j < s_.size()) {
            if (s_[j] == '[' && j + 1 < s_.size() && s_[j + 1] == '[') {
                ++depth;
                nested = true;
                j += 2;
            } else if (s_[j] == ']' && j + 1 < s_.size() && s_[j + 1] == ']') {
                if (depth == 0) break;
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        if (j >= s_.size()) {  // unfinished: left for the compiler to report
            i_ = s_.size();
            return;
        }
        i_ = j + 2;
        if (!nested) return;
        const std::string_view content = s_.substr(start, j - start);
        std::string equals = "=";
        for (;; equals += '=') {
            const std::string close = "]" + equals + "]";
            std::string probe(content);
            probe += close;
            if (probe.find(close) == content.size()) break;
        }
        edits.push_back({open, 2, "[" + equals + "["});
        edits.push_back({j, 2, "]" + equals + "]"});
    }

    // A quoted string from its opening quote; an unfinished one ends at the line break.
    void skip_quoted() {
        const char quote = s_[i_];
        size_t j = i_ + 1;
        while (j < s_.size() && s_[j] != quote) {
            const char c = s_[j];
            if (c == '\n' || c == '\r') break;
            if (c == '\\' && j + 1 < s_.size()) {
                const char escaped = s_[j + 1];
                j += 2;
                // A line break after the backslash counts once, "\r\n" and "\n\r" included.
                if ((escaped == '\n' || escaped == '\r') && j < s_.size() && (s_[j] == '\n' || s_[j] == '\r') &&
                    s_[j] != escaped) {
                    ++j;
                }
                continue;
            }
            ++j;
        }
        i_ = j < s_.size() && s_[j] == quote ? j + 1 : j;
    }

    // A numeral as 5.1 reads one: digits and points, an exponent with its sign, then any letters,
    // digits and underscores (which make a malformed number, not a name).
    void skip_number() {
        size_t j = i_;
        while (j < s_.size() && (is_digit(s_[j]) || s_[j] == '.')) ++j;
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            ++j;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        }
        while (j < s_.size() && is_name_char(s_[j])) ++j;
        i_ = j;
    }

    void step() {
        const char c = s_[i_];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i_;
            return;
        }
        if (c == '-' && i_ + 1 < s_.size() && s_[i_ + 1] == '-') {
            const size_t open = i_ + 2;
            if (open < s_.size() && s_[open] == '[') {
                const int level = bracket_level(open, '[');
                if (level >= 0) {
                    skip_long(open, level);
                    return;
                }
            }
            while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
            return;
        }
        if (c == '[') {
            const int level = bracket_level(i_, '[');
            if (level >= 0) {
                token(Kind::Value, {});
                skip_long(i_, level);
                return;
            }
        }
        if (c == '"' || c == '\'') {
            token(Kind::Value, {});
            skip_quoted();
            return;
        }
        if (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] == '.') {
            const size_t length = i_ + 2 < s_.size() && s_[i_ + 2] == '.' ? 3 : 2;
            token(Kind::Symbol, s_.substr(i_, length));
            i_ += length;
            return;
        }
        if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) {
            token(Kind::Value, {});
            skip_number();
            return;
        }
        if (is_name_start(c)) {
            size_t j = i_;
            while (j < s_.size() && is_name_char(s_[j])) ++j;
            const std::string_view word = s_.substr(i_, j - i_);
            token(Kind::Word, word);
            i_ = j;
            return;
        }
        token(Kind::Symbol, s_.substr(i_, 1));
        ++i_;
    }

    enum class Kind { Value, Word, Symbol };

    // Called at the first character of every token (i_ is its start).
    void token(Kind kind, std::string_view text) {
        if (!loops_) return;
        const bool is_word = kind == Kind::Word;
        if (is_word && text == "do" && !open_.empty() && open_.back().blocks == blocks_ &&
            open_.back().brackets == brackets_) {
            close_list();
        } else if (!open_.empty()) {
            open_.back().empty = false;
        }

        const bool name = is_word && !is_keyword(text);
        switch (for_state_) {
            case ForState::AfterFor: for_state_ = name ? ForState::AfterName : ForState::None; break;
            case ForState::AfterComma: for_state_ = name ? ForState::AfterName : ForState::None; break;
            case ForState::AfterName:
                if (kind == Kind::Symbol && text == ",") {
                    for_state_ = ForState::AfterComma;
                } else {
                    if (is_word && text == "in") open_.push_back({i_ + 2, blocks_, brackets_});
                    for_state_ = ForState::None;
                }
                break;
            case ForState::None: break;
        }

        if (is_word) {
            if (text == "for") for_state_ = ForState::AfterFor;
            if (text == "function" || text == "do" || text == "if" || text == "repeat") ++blocks_;
            if (text == "end" || text == "until") --blocks_;
        } else if (kind == Kind::Symbol) {
            const char c = text.front();
            if (c == '(' || c == '[' || c == '{') ++brackets_;
            if (c == ')' || c == ']' || c == '}') --brackets_;
        }
    }

    // The `do` at i_ ends the innermost open list: its expressions become the helper's arguments.
    // An empty list is left alone so that the compiler still refuses it.
    void close_list() {
        const OpenList list = open_.back();
        open_.pop_back();
        if (list.empty) return;
        edits.push_back({list.after_in, 0, std::string(" ") + kIterateHelper + "("});
        edits.push_back({i_, 0, ")"});
        loop_edits = true;
    }

    static bool is_keyword(std::string_view word) {
        if (word.size() < 2 || word.size() > 8) return false;
        static constexpr std::string_view keywords[] = {
            "and", "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
            "local", "nil", "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
        return std::ranges::find(keywords, word) != std::end(keywords);
    }

    std::string_view s_;
    bool loops_;
    size_t i_ = 0;
    int blocks_ = 0;
    int brackets_ = 0;
    ForState for_state_ = ForState::None;
    std::vector<OpenList> open_;
};

}  // namespace

std::optional<Rewritten> rewrite(std::string_view text, Loops loops) {
    Scanner scanner(text, loops != Loops::Keep);
    scanner.scan();
    if (scanner.edits.empty()) return std::nullopt;
    // By position; at one position an insertion goes before the replacement that starts there.
    std::ranges::stable_sort(scanner.edits, [](const Edit& a, const Edit& b) {
        return a.at != b.at ? a.at < b.at : a.erase < b.erase;
    });
    Rewritten out;
    out.loops = scanner.loop_edits;
    if (scanner.loop_edits && loops == Loops::LocalHelper) {
        // One lookup when the chunk starts; the loops, nested functions included, read the local.
        out.text = std::string("local ") + kIterateHelper + "=" + kIterateHelper + ";";
    }
    out.text.reserve(out.text.size() + text.size() + 32 * scanner.edits.size());
    size_t copied = 0;
    for (const Edit& edit : scanner.edits) {
        out.text.append(text.substr(copied, edit.at - copied));
        out.text += edit.text;
        copied = edit.at + edit.erase;
    }
    out.text.append(text.substr(copied));
    return out;
}

}  // namespace source

namespace {

// A 5.0 generic `for` whose first value is a table without a __call metamethod walks it with
// `next`, as the 5.0 interpreter does (the third value stays the starting key); anything else
// passes through unchanged.
int iterate_tables(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) return lua_gettop(L);
    if (luaL_getmetafield(L, 1, "__call") != 0) {
        lua_pop(L, 1);
        return lua_gettop(L);
    }
    lua_settop(L, 3);
    lua_pushvalue(L, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_replace(L, 1);
    return 3;
}

}  // namespace

Step install_iteration(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_getglobal(state, "next");
        if (!lua_isfunction(state, -1)) {
            lua_pushliteral(state, "the global next is not a function");
            lua_error(state);
        }
        lua_pushcclosure(state, iterate_tables, 1);
        lua_setglobal(state, source::kIterateHelper);
        push_iteration_mark(state);
        lua_pushboolean(state, 1);
        lua_rawset(state, LUA_REGISTRYINDEX);
    });
}

void push_iteration_mark(lua_State* L) {
    static const char mark = 0;
    lua_pushlightuserdata(L, const_cast<char*>(&mark));
}

}  // namespace quarnel_ui::script::lua50
