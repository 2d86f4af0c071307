/*
 * Breaks a line of styled runs into rows in three steps: split_words cuts it into words that carry
 * the white space before them, pack fills rows with them, and finish_pack joins the words of each
 * row back into runs. wrap_line returns those rows; wrap_line_rows goes through the same pack but
 * only counts, so a change to the packing rule reaches both. Nothing is kept between calls, and
 * the words are moved from step to step.
 */
#include "quarnel_app/render2d/ui_text/layout/wrap.hpp"

#include <algorithm>
#include <utility>

namespace quarnel_app::ui_text::layout::wrap {

namespace {

// Runs merge only when colour (all four components) and link (the same shared record) agree.
bool same_style(const ColorRun& a, const ColorRun& b) { return a.color == b.color && a.link == b.link; }

// Only white space ends a word, so a red "ab" followed directly by a white "c" is one word of two
// runs. White space after the last word is dropped, and a line of white space alone gives no
// words.
std::vector<WrapWord> split_words(std::span<const ColorRun> line) {
    std::vector<WrapWord> words;
    WrapWord word;
    std::string pending;
    for (const ColorRun& run : line) {
        each_char(run.text, [&](char32_t c, std::string_view bytes, size_t) {
            if (is_white_space(c)) {
                if (!word.runs.empty()) {
                    word.lead = std::move(pending);
                    words.push_back(std::move(word));
                    word = {};
                    // The string was just moved from and its content is unspecified, so it is
                    // emptied before the next lead is gathered.
                    pending.clear();
                }
                pending.append(bytes);
            } else if (!word.runs.empty() && same_style(word.runs.back(), run)) {
                word.runs.back().text.append(bytes);
            } else {
                word.runs.push_back(ColorRun{std::string(bytes), run.color, run.link});
            }
        });
    }
    if (!word.runs.empty()) {
        word.lead = std::move(pending);
        words.push_back(std::move(word));
    }
    return words;
}

// The runs before and after byte `cut` of their concatenated text; a run across it is split in two
// pieces with its colour and link.
std::pair<std::vector<ColorRun>, std::vector<ColorRun>> split_runs(std::vector<ColorRun> runs, size_t cut) {
    std::vector<ColorRun> head, tail;
    size_t start = 0;
    for (ColorRun& run : runs) {
        // Offsets count bytes of the joined text, the same text fitting_prefix measured, so a cut
        // never lands inside a character.
        const size_t end = start + run.text.size();
        if (end <= cut) {
            head.push_back(std::move(run));
        } else if (start >= cut) {
            tail.push_back(std::move(run));
        } else {
            head.push_back(ColorRun{run.text.substr(0, cut - start), run.color, run.link});
            run.text.erase(0, cut - start);
            tail.push_back(std::move(run));
        }
        start = end;
    }
    return {std::move(head), std::move(tail)};
}

// Where the longest prefix of the text no wider than `limit` ends (0: not even one character fits).
// Prefix widths grow by whole device pixels, so adding up as we go gives the same widths as
// measuring every prefix from its start.
size_t fitting_prefix(const engine::TextEngine& engine, const FaceKey& key, std::string_view text, float limit) {
    size_t cut = 0;
    float device = 0;
    bool open = true;
    each_char(text, [&](char32_t c, std::string_view, size_t end) {
        // each_char cannot be stopped, so the flag skips the rest; without it a narrow character
        // after the first one that overflows could still move the cut.
        if (!open) return;
        const float next = device + char_width(engine, key, c);
        if (next / engine.scale > limit) {
            open = false;
            return;
        }
        device = next;
        cut = end;
    });
    return cut;
}

struct Packed {
    std::vector<std::vector<WrapWord>> finished;
    std::vector<WrapWord> current;
};

// Greedy packing of the words; stops early once `stop` rows are finished (for counting only).
Packed pack(const engine::TextEngine& engine, const FaceKey& key, std::vector<WrapWord> words, float width,
            size_t stop) {
    const float limit = width + 0.25f;
    Packed p;
    float row_width = 0;
    for (WrapWord& word : words) {
        std::string text = word.text();
        float word_width = text_width(engine, key, text);
        if (!p.current.empty()) {
            const float lead_width = text_width(engine, key, word.lead);
            // At width 100 the limit is 100.25: after a word of 60, a lead of 4 and a word of 36
            // make 100 and stay, while a word of 37 makes 101 and opens the next row, where its
            // lead takes no width.
            if (row_width + lead_width + word_width <= limit) {
                row_width += lead_width + word_width;
                p.current.push_back(std::move(word));
                continue;
            }
            p.finished.push_back(std::move(p.current));
            p.current.clear();
            if (p.finished.size() >= stop) return p;
        }
        // The current row is empty here, so an overlong word never shares a row with the words
        // before it. Each pass closes a row with the head that fits; the last piece stays in the
        // current row, where later words can join it.
        while (word_width > limit) {
            const size_t cut = fitting_prefix(engine, key, text, limit);
            // Not even one character fits: the rest of the line is lost.
            if (cut == 0) return p;
            auto [head, tail] = split_runs(std::move(word.runs), cut);
            std::vector<WrapWord> own_row;
            own_row.push_back(WrapWord{std::move(head), std::move(word.lead)});
            p.finished.push_back(std::move(own_row));
            if (p.finished.size() >= stop) return p;
            // The cut is inside the word, so the tail has no lead. It cannot be empty, because the
            // whole word was wider than the limit.
            word = WrapWord{std::move(tail), {}};
            text = word.text();
            word_width = text_width(engine, key, text);
        }
        row_width = word_width;
        p.current.push_back(std::move(word));
    }
    return p;
}

}  // namespace

std::string WrapWord::text() const {
    std::string out;
    for (const ColorRun& run : runs) out += run.text;
    return out;
}

// The no-break space (160) is included, so rows may break there too.
bool is_white_space(char32_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) ||
           c == 8232 || c == 8233 || c == 8239 || c == 8287 || c == 12288;
}

std::vector<Row> wrap_line(const engine::TextEngine& engine, const FaceKey& key, std::span<const ColorRun> line,
                           float width) {
    std::vector<WrapWord> words = split_words(line);
    // A line without words stays one row as it stands, so blank lines keep their height;
    // wrap_line_rows counts 1 for the same case.
    if (words.empty()) return {Row(line.begin(), line.end())};
    Packed p = pack(engine, key, std::move(words), width, std::numeric_limits<size_t>::max());
    return finish_pack(std::move(p.finished), std::move(p.current));
}

size_t wrap_line_rows(const engine::TextEngine& engine, const FaceKey& key, std::span<const ColorRun> line,
                      float width, size_t cap) {
    std::vector<WrapWord> words = split_words(line);
    if (words.empty()) return std::min<size_t>(1, cap);
    const Packed p = pack(engine, key, std::move(words), width, cap);
    return std::min(p.finished.size() + (p.current.empty() ? 0 : 1), cap);
}

Row words_to_runs(std::span<const WrapWord> words) {
    Row row;
    for (size_t i = 0; i < words.size(); ++i) {
        // The lead's bytes are kept in full because add_segment_rows in measure.cpp adds up run
        // lengths to follow its place in the visible text.
        if (i > 0 && !row.empty()) row.back().text += words[i].lead;
        for (const ColorRun& run : words[i].runs) {
            if (!row.empty() && same_style(row.back(), run))
                row.back().text += run.text;
            else
                row.push_back(run);
        }
    }
    return row;
}

std::vector<Row> finish_pack(std::vector<std::vector<WrapWord>> finished, std::vector<WrapWord> current) {
    if (!current.empty()) finished.push_back(std::move(current));
    std::vector<Row> rows;
    rows.reserve(finished.size());
    for (const auto& words : finished) rows.push_back(words_to_runs(words));
    return rows;
}

}  // namespace quarnel_app::ui_text::layout::wrap
