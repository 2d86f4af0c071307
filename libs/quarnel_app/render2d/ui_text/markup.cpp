/*
 * Reads marked-up text token by token and produces either styled lines or a map from visible bytes
 * back to source offsets. parse_markup feeds the tokens to a RunBuilder, which gathers visible
 * text and closes a run whenever colour, line or link changes. visible_map walks the same tokens,
 * and both add text through append_visible, so their visible bytes agree; the row and caret code
 * in measure.cpp depends on that.
 */
#include "quarnel_app/render2d/ui_text/markup.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "quarnel_bytes/utf8_lossy.hpp"
#include "quarnel_ui/markup.hpp"

namespace quarnel_app::ui_text::markup {

using quarnel_ui::markup::TokenKind;

namespace markup_detail {

// The visible bytes of a Char token: its code point written out again, so bytes that are no UTF-8
// arrive as U+FFFD and every run is valid UTF-8.
void append_utf8(std::string& out, uint32_t code) {
    // For example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The text a visible token adds: nothing for the codes, one line feed for any line break.
bool append_visible(std::string& out, const quarnel_ui::markup::Token& token) {
    switch (token.kind) {
    case TokenKind::Char: append_utf8(out, token.value); return true;
    case TokenKind::LiteralBar: out.push_back('|'); return true;
    case TokenKind::LineBreak: out.push_back('\n'); return true;
    default: return false;
    }
}

// Runs are noted by index, not by pointer, since the lines and their runs still move while the
// link is open.
struct OpenLink {
    std::string data;
    std::string visible;
    std::vector<std::pair<size_t, size_t>> runs;  // (line, run) of every run made while it is open
};

class RunBuilder {
public:
    explicit RunBuilder(const Rgba& base) : base_(base), rgb_{base[0], base[1], base[2]} {}

    void flush() {
        // No run is ever empty, so a line without visible text has no runs, which is what
        // fontstring_lines tests for.
        if (pending_.empty()) return;
        // The alpha is taken from the base colour; colour codes change only red, green and blue.
        line_.push_back(ColorRun{std::move(pending_), Rgba{rgb_[0], rgb_[1], rgb_[2], base_[3]}, nullptr});
        pending_.clear();
        if (link_) link_->runs.emplace_back(lines_.size(), line_.size() - 1);
    }
    void set_color(uint32_t rgb) {
        // The pending text must become a run before the colour changes, or it would take the new
        // one.
        flush();
        rgb_ = {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
    }
    void end_color() {
        flush();
        // Colours do not nest: one end code returns to the base colour however many starts came
        // before it.
        rgb_ = {base_[0], base_[1], base_[2]};
    }
    void break_line() {
        flush();
        // An empty line is pushed too, so consecutive breaks keep their blank rows. Colour and
        // link carry on into the next line.
        lines_.push_back(std::move(line_));
        line_.clear();
    }
    void visible(const quarnel_ui::markup::Token& token) {
        const size_t before = pending_.size();
        append_visible(pending_, token);
        if (link_) link_->visible.append(pending_, before);
    }
    // A link still open is dropped: its runs keep no link.
    void open_link(std::string_view data) {
        // Text before the opener is closed off first, so it does not become part of the new link.
        flush();
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        link_ = OpenLink{quarnel_bytes::utf8_lossy(bytes), {}, {}};
    }
    void close_link() {
        // Flushing comes before the link is read, so that its last run is recorded and receives
        // the link as well.
        flush();
        if (!link_) return;
        auto info = std::make_shared<LinkInfo>();
        // Built before the data is moved out below. Data "item:5" with visible text "[Sword]"
        // gives "|Hitem:5|h[Sword]|h".
        info->markup = "|H" + link_->data + "|h" + link_->visible + "|h";
        info->data = std::move(link_->data);
        const std::shared_ptr<const LinkInfo> shared = std::move(info);
        // An index equal to the number of finished lines means the line still being built. The
        // runs share one record, which wrapping compares to tell links apart.
        for (const auto& [line, run] : link_->runs) (line < lines_.size() ? lines_[line] : line_)[run].link = shared;
        link_.reset();
    }
    std::vector<Line> finish() && {
        flush();
        // The last line is added even when empty, so parse_markup returns at least one line, also
        // for empty text.
        lines_.push_back(std::move(line_));
        return std::move(lines_);
    }

private:
    Rgba base_;
    std::array<float, 3> rgb_;
    std::string pending_;
    Line line_;
    std::vector<Line> lines_;
    std::optional<OpenLink> link_;
};

}  // namespace markup_detail

std::vector<Line> parse_markup(std::string_view text, const Rgba& base) {
    markup_detail::RunBuilder runs(base);
    for (const auto& token : quarnel_ui::markup::Tokens(text)) {
        switch (token.kind) {
        case TokenKind::ColorStart: runs.set_color(token.value); break;
        case TokenKind::ColorEnd: runs.end_color(); break;
        case TokenKind::LineBreak: runs.break_line(); break;
        case TokenKind::LiteralBar:
        case TokenKind::Char: runs.visible(token); break;
        case TokenKind::LinkOpen: runs.open_link(token.data); break;
        case TokenKind::LinkClose: runs.close_link(); break;
        }
    }
    return std::move(runs).finish();
}

std::vector<Line> fontstring_lines(std::string_view text, const Rgba& base) {
    if (text.empty()) return {};
    auto lines = parse_markup(text, base);
    // One final break adds no row: "a\n" gives one line, and "a\n\n" gives two.
    if (lines.size() >= 2 && lines.back().empty()) lines.pop_back();
    return lines;
}

VisibleMap visible_map(std::string_view text) {
    VisibleMap map;
    map.offsets.reserve(text.size() + 1);
    size_t previous_end = 0;
    for (const auto& token : quarnel_ui::markup::Tokens(text)) {
        const size_t before = map.text.size();
        if (!markup_detail::append_visible(map.text, token)) continue;
        // A character's first byte maps to the end of the visible token before it, ahead of any
        // codes between them: "a", a two-byte code and "b" give offsets 0 and 1, then 4 for the
        // end.
        map.offsets.push_back(previous_end);
        // Continuation bytes point into their source character; a U+FFFD that stands for fewer
        // source bytes than its own three points at its last source byte.
        for (size_t i = 1; i < map.text.size() - before; ++i)
            map.offsets.push_back(token.position + std::min(i, token.length - 1));
        previous_end = token.position + token.length;
    }
    // The closing entry lets callers look up the end of the visible text; codes after the last
    // visible token lie beyond it.
    map.offsets.push_back(previous_end);
    return map;
}

}  // namespace quarnel_app::ui_text::markup
