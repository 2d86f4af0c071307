/*
 * Keeps a lasting record of finished runs: each one is judged against a table of tasks, folded
 * into a grid of cells by zone and rung, and saved as a small text file. At start-up `restore`
 * goes through `restore_from`, which checks the bytes and lets `parse` rebuild the record. When a
 * run ends, `record_run` reduces it to an Outcome with `fared`, and `record` updates the cell and
 * tasks and then saves `text`. `text` and `parse` must stay a matching pair, with lines that are
 * not understood carried through both. The restore has to come before the first recorded run,
 * because it replaces the whole record and every save rewrites the whole file.
 */
#include "quarnel_app/arena/skarrow/progress.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::progress {

namespace detail {

bool five_minutes(const Outcome& o) { return o.seconds >= 300; }
bool ten_minutes(const Outcome& o) { return o.seconds >= 600; }
bool a_win(const Outcome& o) { return o.won; }
// The rung is a position in data::DIFFICULTIES, so reordering that table changes which rung this
// test and its neighbours mean.
bool a_win_on_hard(const Outcome& o) { return o.won && o.rung == 1; }
bool a_win_on_nightmare(const Outcome& o) { return o.won && o.rung == 2; }
// Time alone decides here and `won` is not asked for. Seconds arrive rounded down, so a clock of
// 899.9 counts as 899 and misses.
bool the_bell_on_the_last(const Outcome& o) { return o.rung == 3 && o.seconds >= 900; }
bool thirty_cards(const Outcome& o) { return o.cards >= 30; }
bool the_eighth_rank(const Outcome& o) { return o.top_rank >= 8; }
bool six_hundred_kills(const Outcome& o) { return o.kills >= 600; }
bool three_bosses(const Outcome& o) { return o.bosses >= 3; }
// The end is either a win at any time or 900 seconds survived, so a run lost at 900 seconds still
// counts.
bool to_the_end(const Outcome& o) { return o.won || o.seconds >= 900; }
bool a_warrior_to_the_end(const Outcome& o) {
    // The bounds check must stay first: it stops the lookup when the index lies past the class
    // table.
    return o.class_ < data::CLASSES.size() && data::CLASSES[o.class_].name == "Warrior" && to_the_end(o);
}
bool a_mage_to_the_end(const Outcome& o) { return o.class_ == 6 && to_the_end(o); }

constexpr std::string_view kSpace = " \t\n\v\f\r";

// Splits at runs of white space, so no word is ever empty and a blank line gives no words. The
// words are views into `line` and must not outlive its text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(kSpace, at);
        if (at == std::string_view::npos) break;
        // The last word has no space after it, so the search gives npos; the minimum turns that
        // into the end of the line.
        const std::size_t end = std::min(line.find_first_of(kSpace, at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// An unsigned 32-bit decimal with an optional leading "+".
std::optional<std::uint32_t> number(std::string_view w) {
    // Only one sign is taken off: "+7" reads as 7, while "+" and "++7" give none.
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    if (w.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + std::uint64_t(c - '0');
        // Checked after every digit, so `v` is at most 4294967295 before the next step and the
        // 64-bit product cannot overflow. "4294967295" is accepted, "4294967296" is not.
        if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::uint32_t(v);
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool utf8(std::span<const std::uint8_t> b) {
    std::size_t i = 0;
    while (i < b.size()) {
        const std::uint8_t c = b[i];
        std::size_t n = 0;
        // `cp` collects the code point and `least` is the smallest value that needs this many
        // bytes, which is how overlong forms are found.
        std::uint32_t cp = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, least = 0x10000;
        } else {
            // A continuation byte with no lead byte before it, or a byte from 0xF8 up, cannot
            // start a sequence.
            return false;
        }
        // The lead byte and its `n` followers must all fit; without this check a sequence cut off
        // by the end of the file would be read past the buffer.
        if (b.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        // Example: C1 BF decodes to 0x7F, below the 0x80 a two-byte form needs, and is refused; E2
        // 82 AC decodes to 0x20AC and passes.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// The match is exact, including case and inner spaces. The index found here is also the row of the
// cell grid, so renaming a zone leaves its old lines unmatched.
std::optional<std::size_t> zone_index(std::string_view name) {
    for (std::size_t i = 0; i < kZones; ++i)
        if (data::MAPS[i].name == name) return i;
    return std::nullopt;
}
std::optional<std::size_t> rung_index(std::string_view name) {
    for (std::size_t i = 0; i < kRungs; ++i)
        if (data::DIFFICULTIES[i].name == name) return i;
    return std::nullopt;
}

// The lines of the text: a line feed ends a line, a carriage return before it is dropped, and the
// text after the last line feed is a line only when it is not empty.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // Without a line feed `nl` is npos and substr takes all the remaining text. Empty lines in
        // the middle are kept: "a\n\nb" gives three lines.
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// Known is read and written, Newer is read but never written back, and Unknown makes `parse` give
// no record at all.
enum class Header : std::uint8_t { Known, Newer, Unknown };

Header header(std::string_view first) {
    if (first == kHeader) return Header::Known;
    constexpr std::string_view prefix = "skarrow-progress ";
    if (!first.starts_with(prefix)) return Header::Unknown;
    const auto v = number(first.substr(prefix.size()));
    // The text must match kHeader exactly to be version 1. "skarrow-progress 2" is Newer, while
    // "skarrow-progress 01" or a trailing space ends up Unknown.
    return v && *v >= 2 ? Header::Newer : Header::Unknown;
}

// Takes one line after the header into the record. Whatever it cannot place goes to `extra`, so a
// later save does not lose it.
void read_line(Progress& p, std::string_view line) {
    const auto w = words(line);
    if (!w.empty() && w[0] == "done") {
        // Collects the ids that are not in TASKS. "done five foo" marks `five` and leaves "done
        // foo" for `extra`.
        std::string unknown = "done";
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto task = std::ranges::find(TASKS, w[i], &Task::id);
            if (task != TASKS.end()) {
                p.done[std::size_t(task - TASKS.begin())] = true;
            } else {
                unknown += ' ';
                unknown += w[i];
            }
        }
        // "done" itself is four characters, so a longer string means at least one unknown id was
        // added.
        if (unknown.size() > 4) p.extra.push_back(std::move(unknown));
        return;
    }
    // A cell line is runs, wins, best, zone and rung. The zone may have several words, so
    // everything between the third word and the last is joined: "5 2 431 A B C" is zone "A B" on
    // rung "C". A rung name must therefore be a single word.
    if (w.size() >= 4) {
        const auto runs = number(w[0]), wins = number(w[1]), best = number(w[2]);
        std::string zone;
        for (std::size_t i = 3; i + 1 < w.size(); ++i) {
            if (!zone.empty()) zone += ' ';
            zone += w[i];
        }
        const auto z = zone_index(zone);
        const auto r = rung_index(w.back());
        if (runs && wins && best && z && r) {
            // Assigns rather than adds, so when two lines name the same cell the later one stands.
            p.cells[*z * kRungs + *r] = Cell{*runs, *wins, *best};
            return;
        }
    }
    // Blank lines and lines with an unknown zone or rung land here, copied whole with their
    // spacing.
    p.extra.emplace_back(line);
}

std::int64_t now_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

// Moves the file aside under "skarrow-progress.corrupt-<seconds>"; a name already taken by an
// earlier set-aside file gets a counter, so that no set-aside file is ever written over.
bool set_aside(const std::filesystem::path& file, std::int64_t now) {
    const std::string base = fmt::format("skarrow-progress.corrupt-{}", std::max<std::int64_t>(now, 0));
    std::filesystem::path target = file.parent_path() / base;
    std::error_code ec;
    // Tries the plain name, then "-1", "-2" and so on. An error from `exists` ends the search as
    // if the name were free, and the rename then reports its own result in `ec`.
    for (std::uint32_t n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = file.parent_path() / fmt::format("{}-{}", base, n);
    std::filesystem::rename(file, target, ec);
    if (ec) return false;
    engine::log::warn("progress: an unreadable file was set aside as {}", target.string());
    return true;
}

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    // Compares before adding, because an unsigned sum would wrap: a cell at 4294967295 runs stays
    // there instead of falling to 0.
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

std::uint32_t whole_seconds(float clock) {
    // Written as a negated comparison so that NaN gives 0 too, along with zero and negative
    // clocks.
    if (!(clock > 0.0f)) return 0;
    const double s = std::floor(double(clock));
    // The limit is tested first because converting a float value too large for the integer type is
    // undefined behaviour.
    return s >= double(std::numeric_limits<std::uint32_t>::max()) ? std::numeric_limits<std::uint32_t>::max()
                                                                  : std::uint32_t(s);
}

void restore(engine::ResMut<Progress> progress, engine::Local<bool> ran) {
    // A second pass would replace the record with the file's content and forget `last` and the
    // flags.
    if (*ran) return;
    *ran = true;
    *progress = restore_from(local_state::home(), now_seconds());
}

// Each call counts one run, so it has to run exactly once per finished run.
void record_run(engine::Res<Run> run, engine::Res<Selection> selection, engine::ResMut<Progress> progress) {
    record(*progress, fared(*run, *selection), local_state::home());
}

}  // namespace detail

// `Progress::done` and `LastRun::tasks` hold positions in this table, but the file holds the ids.
// Rows may be reordered without harming saved files; a changed id turns the old one into an
// unknown word and the task reads as not done. An id must not contain white space, since `words`
// would split it.
const std::array<Task, kTasks> TASKS{{
    {"five", "Outlast five minutes.", &detail::five_minutes},
    {"ten", "Outlast ten minutes.", &detail::ten_minutes},
    {"win", "Win a run.", &detail::a_win},
    {"win_hard", "Win on Hard.", &detail::a_win_on_hard},
    {"win_nightmare", "Win on Nightmare.", &detail::a_win_on_nightmare},
    {"bell", "Outlast the bell on the rung that never ends.", &detail::the_bell_on_the_last},
    {"thirty_cards", "Take thirty cards in one run.", &detail::thirty_cards},
    {"eighth_rank", "Raise one spell to its eighth rank.", &detail::the_eighth_rank},
    {"six_hundred", "Six hundred kills in one run.", &detail::six_hundred_kills},
    {"three_bosses", "Bring down three bosses in one run.", &detail::three_bosses},
    {"warrior", "Play a Warrior to the end.", &detail::a_warrior_to_the_end},
    {"mage", "Play a Mage to the end.", &detail::a_mage_to_the_end},
}};

Outcome fared(const Run& run, const Selection& selection) {
    Outcome o;
    o.zone = selection.map;
    // The run points at its rung's row, so the index is found by comparing addresses. A pointer to
    // a copy of a row would match nothing and leave rung 0.
    for (std::size_t i = 0; i < data::DIFFICULTIES.size(); ++i)
        if (run.difficulty == &data::DIFFICULTIES[i]) o.rung = i;
    o.class_ = selection.class_.value_or(0);
    o.seconds = detail::whole_seconds(run.clock);
    o.kills = run.kills;
    o.bosses = run.bosses;
    // One card is counted per level above the first: level 31 gives 30. The test keeps a level of
    // 0 from wrapping round.
    o.cards = run.level > 0 ? run.level - 1 : 0;
    for (const Owned& a : run.abilities) o.top_rank = std::max<std::uint32_t>(o.top_rank, a.rank);
    o.won = run.won;
    return o;
}

std::string Progress::line() const {
    if (!last) return {};
    // Completed tasks take precedence over the cell's figures. `record` lists only newly completed
    // tasks, so each is announced once.
    if (!last->tasks.empty()) {
        std::string out = "Task done:";
        for (std::size_t t : last->tasks) {
            out += ' ';
            out += TASKS[t].text;
        }
        return out;
    }
    const Outcome& o = last->outcome;
    // Guards the index into `cells`; an outcome outside the grid has no line.
    if (o.zone >= kZones || o.rung >= kRungs) return {};
    const Cell& c = cells[o.zone * kRungs + o.rung];
    if (c.runs == 0) return {};
    // A best of 431 seconds shows as 07:11, and the cap of 900 as 15:00.
    return fmt::format("{} at {}: won {} of {}, longest {:02}:{:02}", data::MAPS[o.zone].name,
                       data::DIFFICULTIES[o.rung].name, c.wins, c.runs, c.best / 60, c.best % 60);
}

std::string text(const Progress& p) {
    std::string out = std::string(kHeader) + '\n';
    for (std::size_t z = 0; z < kZones; ++z)
        for (std::size_t r = 0; r < kRungs; ++r) {
            const Cell& c = p.cells[z * kRungs + r];
            // Cells without runs are left out; `parse` starts from zeroed cells, so a missing line
            // means the same.
            if (c.runs > 0)
                out += fmt::format("{} {} {} {} {}\n", c.runs, c.wins, c.best, data::MAPS[z].name,
                                   data::DIFFICULTIES[r].name);
        }
    if (std::ranges::find(p.done, true) != p.done.end()) {
        out += "done";
        for (std::size_t t = 0; t < kTasks; ++t)
            if (p.done[t]) {
                out += ' ';
                out += TASKS[t].id;
            }
        out += '\n';
    }
    for (const std::string& e : p.extra) out += e + '\n';
    return out;
}

std::optional<Progress> parse(std::string_view text) {
    const auto lines = detail::lines(text);
    // Only an empty text has no lines, and `front` below needs one.
    if (lines.empty()) return std::nullopt;
    const detail::Header h = detail::header(lines.front());
    if (h == detail::Header::Unknown) return std::nullopt;
    Progress p;
    p.newer = h == detail::Header::Newer;
    // A newer file's lines go through the same rules, so what this build understands is still
    // shown.
    for (std::size_t i = 1; i < lines.size(); ++i) detail::read_line(p, lines[i]);
    return p;
}

Progress restore_from(const std::optional<std::filesystem::path>& folder, std::int64_t now_seconds) {
    Progress p;
    if (!folder) return p;
    const std::filesystem::path file = *folder / kFileName;
    const auto bytes = local_state::read(file);
    // No file yet is the normal first start and not a fault, so no flag is set. Any other read
    // error falls through to the setting aside.
    if (!bytes && bytes.error() == std::errc::no_such_file_or_directory) return p;
    if (bytes && bytes->empty()) return p;  // replaced at the next save
    if (bytes && detail::utf8(*bytes)) {
        const std::string_view t(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // `parse` copies the lines it keeps into strings, so the record does not depend on `bytes`
        // once this returns.
        if (auto read = parse(t)) return std::move(*read);
    }
    // Unreadable, or a file this build cannot tell for its own (a damaged first line, or a file the
    // player put there): kept aside, never written over, so the next save cannot destroy the
    // record or the text it may still hold.
    p.set_aside = detail::set_aside(file, now_seconds);
    return p;
}

void record(Progress& p, const Outcome& o, const std::optional<std::filesystem::path>& folder) {
    if (o.zone < kZones) {
        // A rung past the grid is counted on the last one, so the index stays inside the zone's
        // row.
        Cell& c = p.cells[o.zone * kRungs + std::min(o.rung, kRungs - 1)];
        c.runs = detail::saturating_add(c.runs, 1);
        if (o.won) c.wins = detail::saturating_add(c.wins, 1);
        // Only the cell is capped: a run of 1000 seconds records 900 here, while the tasks and
        // `last` see 1000.
        c.best = std::max(c.best, std::min(o.seconds, kBestCap));
    }
    LastRun last{o, {}};
    for (std::size_t t = 0; t < kTasks; ++t)
        if (!p.done[t] && TASKS[t].test(o)) {
            p.done[t] = true;
            last.tasks.push_back(t);
        }
    p.last = std::move(last);
    // The run is already counted in memory, so the results panel is right for this session; only
    // the file is left alone.
    if (p.newer) {
        engine::log::warn("progress: kept by a newer build; this build does not write over it");
        return;
    }
    // Having no folder is not a failed save, so the flag is cleared.
    if (!folder) {
        p.save_failed = false;
        return;
    }
    // The whole record is written each time, so runs that an earlier failed save missed are
    // included in the next one that works.
    const auto written = local_state::write_atomic(*folder / kFileName, text(p));
    p.save_failed = !written;
    if (!written) engine::log::warn("progress could not be saved: the state folder is not writable");
}

engine::SystemConfigs make_restore() { return engine::system<&detail::restore>("skarrow::progress::restore"); }
// Must be scheduled so that the system from `make_restore` has already run, or the first save
// replaces the stored record with a nearly empty one.
engine::SystemConfigs make_record_run() { return engine::system<&detail::record_run>("skarrow::progress::record_run"); }

}  // namespace quarnel_app::skarrow::progress
