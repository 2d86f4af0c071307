// The paint's diagnostics: the switches (each read once), the debug forms of entries and quads, the
// splice check, the quad diff line, the pick report and the text probes' lines.
#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"

#include <charconv>
#include <mutex>
#include <string>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_app/interface/ui_script/extract/convert.hpp"
#include "quarnel_app/interface/ui_script/extract/equality.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::extract {

namespace diagnostics_detail {

namespace types = quarnel_ui::script::types;
namespace quad = quarnel_ui::script::types::quad;
using engine::TraceChannel;

// Each channel pairs a switch with the test that its value must pass. The tests differ between
// channels, so a value that turns one on need not turn on another.
constexpr TraceChannel kUiCost{quarnel_app::switches::ui_cost, TraceChannel::Test::One};
constexpr TraceChannel kUiGate{quarnel_app::switches::ui_gate, TraceChannel::Test::One};
constexpr TraceChannel kUiDiff{quarnel_app::switches::ui_diff, TraceChannel::Test::Present};
constexpr TraceChannel kSpliceVerify{quarnel_app::switches::ui_splice_verify, TraceChannel::Test::Present};
constexpr TraceChannel kTextProbe{quarnel_app::switches::text_probe, TraceChannel::Test::One};

// An unset variable and one that does not parse both give none, so a mistyped point turns the pick
// report off instead of picking at a wrong place.
std::optional<PickPoint> read_pick_point() {
    const std::optional<std::string> value = quarnel_app::switches::ui_pick.var();
    if (!value) return std::nullopt;
    return parse_pick_point(*value);
}
// The parsed point is kept behind a Once so that the text is not parsed again for each entry.
// kPickSet watches the same switch and answers the cheaper question of whether there is one.
const engine::env::Once<std::optional<PickPoint>> kPickPoint{&read_pick_point};
constexpr TraceChannel kPickSet{quarnel_app::switches::ui_pick, TraceChannel::Test::Set};

std::string_view trim(std::string_view s) {
    // The blanks are listed by hand, so the result does not depend on the locale. Nothing is
    // copied: the result is a view into the caller's text.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<float> decimal(std::string_view piece) {
    piece = trim(piece);
    // from_chars takes a leading minus but not a plus, so the plus is removed first. "+12.5" reads
    // as 12.5, and a lone "+" ends up empty and gives none.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must use up the whole piece: "12px" parses 12 but stops early, so it is refused.
    // A value out of a float's range is refused through the error code.
    if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

// "Some(x)" / "None", as every optional debug form here reads.
template <class T, class F>
std::string opt(const std::optional<T>& value, F&& form) {
    // The form is called only when there is a value, so the callbacks below can take a plain
    // reference and need no test for an empty optional.
    return value ? fmt::format("Some({})", form(*value)) : std::string("None");
}
// The debug format puts the text in quotes and escapes line breaks and control characters, so a
// text of several lines still fits in one log line.
std::string debug_text(std::string_view text) { return fmt::format("{:?}", text); }
// Floats that go through here get the project's debug form; those passed straight to fmt get fmt's
// shortest form. Changing a field from one to the other changes the printed text that logs are
// compared by.
std::string num(float v) { return quarnel_bytes::debug_float(v); }
std::string rect_debug(const quarnel_ui::layout::Rect& r) {
    // The order is bottom, left, top, right, as in the layout rectangle itself, with y pointing
    // up. The window rectangle below is printed as minimum and maximum instead, so the two are
    // easy to tell apart in a log.
    return fmt::format("Rect {{ bottom: {}, left: {}, top: {}, right: {} }}", r.bottom, r.left, r.top, r.right);
}
std::string ui_rect_debug(const ui_pass::UiRect& r) {
    return fmt::format("UiRect {{ min_x: {}, min_y: {}, max_x: {}, max_y: {} }}", r.min_x, r.min_y, r.max_x, r.max_y);
}
std::string rgba_debug(const types::Rgba& c) {
    return fmt::format("[{}, {}, {}, {}]", num(c[0]), num(c[1]), num(c[2]), num(c[3]));
}
std::string coords_debug(const types::TexCoords& coords) {
    // The variant holds either edges or corners. The edges are tried first, and the std::get below
    // relies on corners being what is left.
    if (const auto* e = std::get_if<types::TexCoords::Rect>(&coords.value))
        return fmt::format("Edges {{ left: {}, right: {}, top: {}, bottom: {} }}", num(e->left), num(e->right),
                           num(e->top), num(e->bottom));
    const auto& p = std::get<types::TexCoords::Corners>(coords.value).points;
    return fmt::format("Corners [({}, {}), ({}, {}), ({}, {}), ({}, {})]", num(p[0].x), num(p[0].y), num(p[1].x),
                       num(p[1].y), num(p[2].x), num(p[2].y), num(p[3].x), num(p[3].y));
}
std::string str(const std::string& s) { return debug_text(s); }

std::string content_debug(const types::QuadContent& content) {
    // The branches are chosen at compile time and the last one takes whatever is left as a text. A
    // content kind added to the variant needs its own branch before it, or its fields will be
    // looked up as if it were a text.
    return std::visit(
        [](const auto& c) -> std::string {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, quad::Frame>) {
                return "Frame";
            } else if constexpr (std::is_same_v<Kind, quad::Minimap>) {
                return fmt::format("Minimap {{ zoom: {}, inside_zoom: {} }}", c.zoom, c.inside_zoom);
            } else if constexpr (std::is_same_v<Kind, quad::ModelPane>) {
                return fmt::format(
                    "ModelPane {{ handle: ({}, {}), name: {}, model: {}, facing: {}, model_scale: {}, position: [{}, {}, {}], "
                    "own_alpha: {}, icon: {}, camera: {}, light: {{ enabled: {}, omni: {}, vector: [{}], ambient: [{}], "
                    "diffuse: [{}] }}, fog: {} }}",
                    c.handle.index, c.handle.generation, opt(c.name, str), opt(c.model, str), c.facing, c.model_scale,
                    c.position[0], c.position[1], c.position[2], c.own_alpha, opt(c.icon, str),
                    opt(c.camera, [](uint32_t v) { return std::to_string(v); }), c.light.enabled, c.light.omni,
                    fmt::join(c.light.vector, ", "), fmt::join(c.light.ambient, ", "), fmt::join(c.light.diffuse, ", "),
                    opt(c.fog, [](const auto& f) {
                        // The colour is printed as 0x and eight hex digits, padded with zeros:
                        // 0xff00 reads 0x0000ff00, so the channel positions stay readable.
                        return fmt::format("{{ color: {:#010x}, near: {}, far: {}, enabled: {} }}", f.color, f.near, f.far,
                                           f.enabled);
                    }));
            } else if constexpr (std::is_same_v<Kind, quad::Texture>) {
                return fmt::format(
                    "Texture {{ path: {}, color: {}, additive: {}, tex_coords: {}, circular: {}, portrait_unit: {}, "
                    "rotation: {}, desaturated: {} }}",
                    opt(c.path, str), opt(c.color, rgba_debug), c.additive, opt(c.tex_coords, coords_debug), c.circular,
                    opt(c.portrait_unit, str), c.rotation, c.desaturated);
            } else if constexpr (std::is_same_v<Kind, quad::ColorWheel>) {
                return "ColorWheel";
            } else if constexpr (std::is_same_v<Kind, quad::ColorValue>) {
                return fmt::format("ColorValue {{ hue: {}, sat: {} }}", c.hue, c.sat);
            } else if constexpr (std::is_same_v<Kind, quad::Backdrop>) {
                return fmt::format("Backdrop {{ path: {}, color: {}, uvs: [({}, {}), ({}, {}), ({}, {}), ({}, {})], tile: {} }}",
                                   debug_text(c.path), rgba_debug(c.color), c.uvs[0][0], c.uvs[0][1], c.uvs[1][0], c.uvs[1][1],
                                   c.uvs[2][0], c.uvs[2][1], c.uvs[3][0], c.uvs[3][1], c.tile);
            } else {
                return fmt::format(
                    "Text {{ text: {}, color: {}, justify_h: {}, justify_v: {}, font: {}, font_height: {}, text_height: {}, "
                    "shadow: {}, outline: {}, alpha_gradient: {}, world_seat: {} }}",
                    opt(c.text, str), opt(c.color, rgba_debug), int(c.justify_h), int(c.justify_v), opt(c.font, str),
                    opt(c.font_height, num), opt(c.text_height, num),
                    opt(c.shadow,
                        [](const types::FontShadow& s) {
                            return fmt::format("{{ offset: ({}, {}), color: {} }}", s.x, s.y, rgba_debug(s.color));
                        }),
                    int(c.outline),
                    opt(c.alpha_gradient, [](const std::pair<float, float>& g) { return fmt::format("({}, {})", g.first, g.second); }),
                    c.world_seat);
            }
        },
        content);
}

std::string texture_identity(const std::optional<engine::Handle<engine::Image>>& texture) {
    if (!texture) return "None";
    const auto id = texture->id();
    // A path says more than a handle and is preferred. Images without one, such as generated or
    // rendered ones, are told apart by index and generation.
    if (!texture->path().empty()) return fmt::format("Some({:?})", texture->path());
    return fmt::format("Some(#{}:{})", id.index, id.gen);
}

// The first n characters of a text (not bytes).
std::string_view first_chars(std::string_view text, size_t n) {
    // `at` is a byte position and `count` a number of characters. An invalid sequence counts as
    // one character and is stepped over by its own length, so broken text still gets cut at a
    // sensible place. A text shorter than n comes back whole.
    size_t at = 0;
    for (size_t count = 0; count < n && at < text.size(); ++count) {
        const auto next = engine::utf8::next(text, at);
        at += next.ok ? next.length : next.invalid_length;
    }
    return text.substr(0, at);
}

std::mutex& pick_mutex() {
    // A static inside the function is built on first use, and the language makes that safe across
    // threads, so no order of start-up between source files matters.
    static std::mutex m;
    return m;
}
std::unordered_set<uint64_t>& pick_seen() {
    // Lives as long as the process and is not emptied here, so an entry's z is reported once per
    // run. Access goes through pick_mutex.
    static std::unordered_set<uint64_t> seen;
    return seen;
}

}  // namespace diagnostics_detail

bool ui_cost_enabled() { return diagnostics_detail::kUiCost.on(); }
bool gate_log_enabled() { return diagnostics_detail::kUiGate.on(); }
bool ui_diff_enabled() { return diagnostics_detail::kUiDiff.on(); }
bool splice_verify_enabled() { return diagnostics_detail::kSpliceVerify.on(); }
bool text_probe_enabled() { return diagnostics_detail::kTextProbe.on(); }

// Reads "x,y" or "x,y,r". "10, 20" gives the point (10, 20) with radius 0, as the blanks around a
// number are trimmed.
std::optional<PickPoint> parse_pick_point(std::string_view value) {
    using diagnostics_detail::decimal;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Stops after three pieces, so in "10,20,5,7" the text after the third comma is ignored. A
    // comma at the very end yields an empty last piece.
    while (pieces.size() < 3) {
        const size_t comma = value.find(',', start);
        pieces.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // One number is not a point. x and y must both parse, while the radius is optional.
    if (pieces.size() < 2) return std::nullopt;
    const auto x = decimal(pieces[0]), y = decimal(pieces[1]);
    if (!x || !y) return std::nullopt;
    const auto r = pieces.size() > 2 ? decimal(pieces[2]) : std::nullopt;
    // A radius that is missing or unreadable becomes 0, so "10,20,abc" still picks at exactly (10,
    // 20).
    return PickPoint{*x, *y, r.value_or(0.0f)};
}

std::optional<PickPoint> ui_pick_point() {
    // The atomic presence test first: without the variable no entry pays for the parsed value's lock.
    if (!diagnostics_detail::kPickSet.on()) return std::nullopt;
    // Still none when the variable is set but does not parse, so callers have to test the result
    // even after the presence check.
    return diagnostics_detail::kPickPoint.get();
}

std::string_view content_kind(const quarnel_ui::script::types::QuadContent& content) {
    // Indexed by the variant's position, so the names must stand in the order of its alternatives.
    // The assertion below checks only their number: swapping two kinds would compile and print the
    // wrong name.
    static constexpr std::string_view kNames[] = {"frame",      "minimap",    "modelpane", "texture",
                                                  "colorwheel", "colorvalue", "backdrop",  "text"};
    static_assert(std::variant_size_v<quarnel_ui::script::types::QuadContent> == std::size(kNames));
    return kNames[content.index()];
}

std::string target_debug(const quarnel_ui::order::ZTarget& target) {
    // A target is a frame or a region. The kind is printed along with the two numbers, since a
    // frame and a region may share the same index and generation.
    if (const auto* frame = std::get_if<quarnel_ui::widget::FrameHandle>(&target))
        return fmt::format("Frame({}, {})", frame->index, frame->generation);
    const auto& region = std::get<quarnel_ui::widget::RegionHandle>(target);
    return fmt::format("Region({}, {})", region.index, region.generation);
}

std::string entry_debug(const quarnel_ui::script::types::ExtractedQuad& entry) {
    using namespace diagnostics_detail;
    // A missing rectangle or clip reads "None", which sets an entry that makes no quads apart from
    // one with an empty rectangle.
    return fmt::format("ExtractedQuad {{ target: {}, z: {}, rect: {}, alpha: {}, content: {}, clip: {}, scale: {} }}",
                       target_debug(entry.target), entry.z, opt(entry.rect, rect_debug), entry.alpha,
                       content_debug(entry.content), opt(entry.clip, rect_debug), entry.scale);
}

std::string_view cut_to_bytes(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // `bytes` is below the size here, so the byte at `end` exists. For "aé" cut to 2 bytes, that
    // byte is the second half of é, so the cut moves back to 1 and leaves "a".
    size_t end = bytes;
    // Back over continuation bytes to the start of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string quad_summary(const ui_pass::UiQuad* quad) {
    using namespace diagnostics_detail;
    // A null pointer stands for a position after the end of the shorter list, which lets
    // verify_splice describe both sides with the same call.
    if (!quad) return "<past the end>";
    const auto& c = quad->color;
    const auto& uv = quad->uvs;
    return fmt::format("z={} rect=({:.2f},{:.2f})-({:.2f},{:.2f}) color=[{}, {}, {}, {}] uv=[({}, {}), ({}, {}), ({}, {}), ({}, {})] tex={}",
                       quad->z, quad->rect.min_x, quad->rect.min_y, quad->rect.max_x, quad->rect.max_y, num(c.r), num(c.g),
                       num(c.b), num(c.a), num(uv[0].x), num(uv[0].y), num(uv[1].x), num(uv[1].y), num(uv[2].x),
                       num(uv[2].y), num(uv[3].x), num(uv[3].y), texture_identity(quad->texture));
}

// Converts every entry afresh and compares the result with the spliced list, first the table of
// ends and then the quads. It prints the first difference to `out` and stays silent when all
// agree; it changes neither list.
void verify_splice(std::span<const quarnel_ui::script::types::ExtractedQuad> entries,
                   std::span<const uint32_t> span_ends, std::span<const ui_pass::UiQuad> spliced,
                   const ConversionContext& context, const quarnel_ui::script::UiScript& host, std::FILE* out) {
    // A copy, so capture can be turned off without touching the caller's context. The pointers in
    // it are shared, so the conversion uses the same stores and atlas as the paint.
    ConversionContext fresh_context = context;
    fresh_context.capture = false;
    std::vector<ui_pass::UiQuad> fresh;
    // Links and the minimap placement are thrown away: this run must not append to the outputs
    // that the host reads.
    std::vector<quarnel_ui::script::feeds::LinkSpan> scratch_links;
    std::optional<MinimapOutput> scratch_minimap;
    std::vector<uint32_t> fresh_ends;
    fresh_ends.reserve(entries.size());
    for (const auto& entry : entries) {
        convert_entry(entry, fresh_context, {fresh, scratch_links, scratch_minimap});
        // Stores the running total after each entry, so entry i owns the quads from the previous
        // end up to its own. An entry that made nothing repeats the previous end.
        fresh_ends.push_back(uint32_t(fresh.size()));
    }
    const auto at = [](std::span<const uint32_t> table, size_t i) {
        // The diverging index may lie past the end of the shorter table, in which case "None" is
        // printed instead of reading outside it.
        return i < table.size() ? fmt::format("Some({})", table[i]) : std::string("None");
    };
    // The sizes are compared first because std::equal is given only the start of span_ends and
    // would run past it if that table were shorter.
    if (fresh_ends.size() != span_ends.size() ||
        !std::equal(fresh_ends.begin(), fresh_ends.end(), span_ends.begin())) {
        size_t i = 0;
        while (i < fresh_ends.size() && i < span_ends.size() && fresh_ends[i] == span_ends[i]) ++i;
        fmt::print(out, "[ui-splice] VERIFY FAIL: span table diverges at entry {} of {} (spliced end {}, full end {})\n", i,
                   entries.size(), at(span_ends, i), at(fresh_ends, i));
        // Once the table differs, later quads are shifted against each other and a comparison by
        // position would blame the wrong entry, so the check ends here.
        return;
    }
    size_t q = 0;
    const size_t shorter = std::min(spliced.size(), fresh.size());
    while (q < shorter && same_quad(spliced[q], fresh[q])) ++q;
    // Equal up to the shorter length is not enough: one list may go on after the other ends, and
    // then q is the first position that only one of them has.
    if (q == shorter && spliced.size() == fresh.size()) return;
    // The owning entry: the first whose range ends after q.
    const size_t e = size_t(std::upper_bound(fresh_ends.begin(), fresh_ends.end(), uint32_t(std::min<size_t>(q, UINT32_MAX))) -
                            fresh_ends.begin());
    std::string owner = "?";
    std::string_view kind = "<none>";
    if (e < entries.size()) {
        if (auto name = host.target_owner_name(entries[e].target)) owner = *name;
        kind = content_kind(entries[e].content);
    }
    fmt::print(out, "[ui-splice] VERIFY FAIL: quad {} of {}/{} differs \u2014 entry {} ({}, {})\n  spliced {}\n  full    {}\n", q,
               spliced.size(), fresh.size(), e, owner, kind, quad_summary(q < spliced.size() ? &spliced[q] : nullptr),
               quad_summary(q < fresh.size() ? &fresh[q] : nullptr));
}

// Describes the first quad that differs between two lists. The indexes and the total refer to the
// new list.
std::string quad_diff_line(std::span<const ui_pass::UiQuad> old_quads, std::span<const ui_pass::UiQuad> new_quads) {
    const size_t shorter = std::min(old_quads.size(), new_quads.size());
    size_t i = 0;
    while (i < shorter && same_quad(old_quads[i], new_quads[i])) ++i;
    // When the shared part is equal there is no pair of quads to compare, so only the two sizes
    // are given.
    if (i == shorter) return fmt::format("[ui-diff-base] quad COUNT changed: {} -> {}", old_quads.size(), new_quads.size());
    const ui_pass::UiQuad& was = old_quads[i];
    const ui_pass::UiQuad& now = new_quads[i];
    bool uv_changed = false;
    // Corners and colour are reduced to a yes or no to keep the line short, while the rectangle is
    // printed in full for both sides. The comparison goes through same_float, not ==.
    for (size_t c = 0; c < 4; ++c)
        uv_changed = uv_changed || !same_float(was.uvs[c].x, now.uvs[c].x) || !same_float(was.uvs[c].y, now.uvs[c].y);
    bool color_changed = false;
    for (int c = 0; c < 4; ++c) color_changed = color_changed || !same_float(was.color[c], now.color[c]);
    // Only a path is shown, so a texture without one reads "None" just like no texture at all.
    // texture_identity makes that distinction where it is needed.
    const std::string tex = now.texture && !now.texture->path().empty() ? fmt::format("Some({:?})", now.texture->path())
                                                                        : std::string("None");
    return fmt::format("[ui-diff-base] quad {}/{}: tex={} rect {} -> {} uv_changed={} color_changed={}", i,
                       new_quads.size(), tex, diagnostics_detail::ui_rect_debug(was.rect),
                       diagnostics_detail::ui_rect_debug(now.rect), uv_changed, color_changed);
}

bool report_pick_at(const PickPoint& point, const quarnel_ui::script::types::ExtractedQuad& entry,
                    const ui_pass::UiRect& screen, std::unordered_set<uint64_t>& seen, std::string* line) {
    using namespace diagnostics_detail;
    // The radius widens the rectangle on all four sides and the edges count as inside: x from 10
    // to 20 with radius 2 accepts 8 to 22. As the whole test is negated, a NaN coordinate is a
    // miss.
    if (!(screen.min_x - point.r <= point.x && point.x <= screen.max_x + point.r && screen.min_y - point.r <= point.y &&
          point.y <= screen.max_y + point.r))
        return false;
    // The z is marked as seen only after the hit test. An entry that is elsewhere now is not used
    // up and will be reported if it later moves under the point.
    if (!seen.insert(entry.z).second) return false;
    std::string description;
    // Frames, minimaps and textures get a short form of their own. Other kinds print their full
    // debug text, which shows all their fields.
    if (std::holds_alternative<quad::Frame>(entry.content)) {
        description = "frame-slot";
    } else if (std::holds_alternative<quad::Minimap>(entry.content)) {
        description = "minimap";
    } else if (const auto* tex = std::get_if<quad::Texture>(&entry.content)) {
        description = fmt::format("texture {} color={} crop={}", tex->path ? debug_text(*tex->path) : std::string("\"<none>\""),
                                  opt(tex->color, rgba_debug), opt(tex->tex_coords, coords_debug));
    } else {
        description = content_debug(entry.content);
    }
    *line = fmt::format("[ui-pick] {} z={} rect=({:.2f},{:.2f})-({:.2f},{:.2f}) alpha={:.3f} {}", target_debug(entry.target),
                        entry.z, screen.min_x, screen.min_y, screen.max_x, screen.max_y, entry.alpha, description);
    // `line` is written only on this path; on a false result it keeps what the caller had in it.
    return true;
}

void report_ui_pick(const quarnel_ui::script::types::ExtractedQuad& entry, const ui_pass::UiRect& screen) {
    // Runs for every converted entry with a rectangle, so the usual case, no pick point set, must
    // leave here before any text is built or the mutex is taken.
    const std::optional<PickPoint> point = ui_pick_point();
    if (!point) return;
    std::string line;
    bool fresh = false;
    {
        std::lock_guard lock(diagnostics_detail::pick_mutex());
        // Test, insert and formatting happen under one lock, so two threads cannot both report the
        // same z. The log call comes after the lock is released and does not hold up other
        // threads.
        fresh = report_pick_at(*point, entry, screen, diagnostics_detail::pick_seen(), &line);
    }
    if (fresh) engine::log::info("{}", line);
}

std::string text_probe_line(const TextProbe& probe) {
    using namespace diagnostics_detail;
    using quarnel_ui::script::types::Outline;
    const std::string_view outline = probe.outline == Outline::None    ? ""
                                     : probe.outline == Outline::Thick ? "THICKOUTLINE"
                                                                       : "OUTLINE";
    // A text without a font is marked in words, so it cannot be mistaken for a face with an empty
    // name.
    const std::string face = probe.font ? debug_text(*probe.font) : debug_text("<none \u2014 the fallback face>");
    const std::string caret =
        probe.caret_ink ? fmt::format(" caret={:.1f} ink={:.1f}", probe.caret_ink->first, probe.caret_ink->second) : std::string();
    // The position comes from the layout box but the size from the entry's own rectangle. For a
    // single-line edit box the layout box is 100000 pixels wide, which would say nothing about the
    // box on screen. The text is cut to 60 bytes without splitting a character.
    return fmt::format("text probe: [{:.0f},{:.0f} {:.0f}x{:.0f}] h={} px={} flags={:?} face={}{} {}", probe.layout_rect.min_x,
                       probe.layout_rect.min_y, probe.rect.width(), probe.rect.height(), opt(probe.font_height, num),
                       num(probe.pixel_size), outline, face, caret, debug_text(cut_to_bytes(probe.drawn, 60)));
}

std::optional<std::string> seat_probe_line(float top, std::span<const ui_pass::UiQuad> glyphs, std::string_view drawn) {
    // Without glyphs there is no ink to measure, and the line below reads glyphs[0], so this test
    // has to come first.
    if (glyphs.empty()) return std::nullopt;
    float ink_top = glyphs[0].rect.min_y, ink_bottom = glyphs[0].rect.max_y;
    for (const auto& g : glyphs) {
        ink_top = std::fmin(ink_top, g.rect.min_y);
        ink_bottom = std::fmax(ink_bottom, g.rect.max_y);
    }
    // The relative pair is the ink measured from the given top: a top at 10 with ink from 12 to 20
    // reads 2 to 10. That makes the seat of a text comparable wherever it stands on screen.
    return fmt::format("seat probe: top={:.2f} ink=[{:.2f}..{:.2f}] (rel {:.2f}..{:.2f}) {}", top, ink_top, ink_bottom,
                       ink_top - top, ink_bottom - top, diagnostics_detail::debug_text(diagnostics_detail::first_chars(drawn, 20)));
}

std::optional<std::string> world_seat_line(const ui_pass::UiRect& rect, std::span<const ui_pass::UiQuad> glyphs,
                                           std::string_view drawn) {
    if (glyphs.empty()) return std::nullopt;
    float ink_top = glyphs[0].rect.min_y;
    // Only the upper edge is needed: the line reports how far the ink starts below the rectangle's
    // top, and a negative `rel` means that it starts above it.
    for (const auto& g : glyphs) ink_top = std::fmin(ink_top, g.rect.min_y);
    // The text is printed raw here, without quotes or escapes, and cut to 16 characters.
    return fmt::format("text x={:.3f} rect={:.3f} ink={:.3f} rel={:.3f} txt={}", rect.min_x, rect.min_y, ink_top,
                       ink_top - rect.min_y, diagnostics_detail::first_chars(drawn, 16));
}

}  // namespace quarnel_app::ui_script::extract
