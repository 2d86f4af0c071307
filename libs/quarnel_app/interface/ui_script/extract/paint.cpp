// The paint: the gate, the splice (in place or rebuilt), the full path and the cost record, over a
// host whose tick completed this frame.
#include "quarnel_app/interface/ui_script/extract/paint.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"
#include "quarnel_app/interface/ui_script/extract/equality.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/measure.hpp"

namespace quarnel_app::ui_script::extract {

namespace paint_detail {

namespace quad = types::quad;
using Clock = std::chrono::steady_clock;
using quarnel_ui::script::UiScript;

Micros micros_since(Clock::time_point since) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
    return elapsed > 0 ? Micros(elapsed) : Micros(0);
}
uint64_t printable(Micros value) {
    return value > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max() : uint64_t(value);
}

const std::unordered_map<std::string, portrait::PortraitSource>& portrait_sources(const PaintFrame& frame) {
    static const std::unordered_map<std::string, portrait::PortraitSource> kNone;
    return frame.portraits ? frame.portraits->entries : kNone;
}

// The gate's first reason for not skipping (the gate log's line), or none when the frame is a skip.
std::optional<std::string> gate_miss(UiScript& host, const GateInputs& memory, const PaintFrame& frame,
                                     const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& editbox,
                                     std::span<const types::ExtractedQuad> entries) {
    if (!memory.window || !same_window(*memory.window, frame.window))
        return "[ui-gate] miss: window size / seam scale / DPI changed\n";
    if (memory.glyph_generation != frame.glyph_generation) return "[ui-gate] miss: the glyph sheet reset\n";
    if (!same_editbox_ui(editbox, memory.editbox_ui)) return "[ui-gate] miss: focused editbox text-UI changed\n";
    if (portrait_sources(frame) != memory.portrait_sources) return "[ui-gate] miss: portrait sources changed\n";
    if (entries.size() != memory.entries.size())
        return fmt::format("[ui-gate] miss: render list {} -> {} entries\n", memory.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (same_entry(memory.entries[i], entries[i])) continue;
        std::string name = "None";
        if (const auto* f = std::get_if<quarnel_ui::widget::FrameHandle>(&entries[i].target))
            if (auto n = host.frame_name(f->index, f->generation)) name = fmt::format("Some({:?})", *n);
        return fmt::format("[ui-gate] miss: entry {}/{} target={} name={}\n           was {}\n           now {}\n", i,
                           entries.size(), target_debug(entries[i].target), name,
                           cut_to_bytes(entry_debug(memory.entries[i]), 280), cut_to_bytes(entry_debug(entries[i]), 280));
    }
    if (frame.capture) return "[ui-gate] miss: capture mode (the gate never skips under a capture)\n";
    return std::nullopt;
}

// Minimap entries, unit portraits and frame-targeted texts draw through side channels the splice
// cannot replay.
bool spliceable(const types::ExtractedQuad& entry) {
    if (std::holds_alternative<quad::Minimap>(entry.content)) return false;
    if (const auto* tex = std::get_if<quad::Texture>(&entry.content)) return !tex->portrait_unit;
    if (std::holds_alternative<quad::Text>(entry.content))
        return !std::holds_alternative<quarnel_ui::widget::FrameHandle>(entry.target);
    return true;
}

// A splice that was tried: the re-converted entries, their fresh quads and each one's range in them.
struct Splice {
    std::vector<uint32_t> changed;
    std::vector<uint32_t> dropped;
    std::vector<ui_pass::UiQuad> fresh;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // per changed entry, in `fresh`
    std::vector<std::optional<uint32_t>> matches;
};

// The reason the splice cannot be used, or none with `splice` filled.
std::optional<std::string> try_splice(UiScript& host, const GateInputs& memory, const PaintFrame& frame,
                                      const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& editbox,
                                      std::span<const types::ExtractedQuad> entries, size_t quad_count,
                                      ConversionContext& context, Splice& splice) {
    if (frame.capture) return "[ui-splice] miss: capture mode\n";
    if (ui_diff_enabled()) return "[ui-splice] miss: QUARNEL_UI_DIFF pins the full path\n";
    if (!memory.window || !same_window(*memory.window, frame.window)) return "[ui-splice] miss: window dims moved\n";
    if (memory.glyph_generation != frame.glyph_generation) return "[ui-splice] miss: font atlas generation moved\n";
    if (!same_editbox_ui(editbox, memory.editbox_ui)) return "[ui-splice] miss: focused editbox text-ui moved\n";
    if (portrait_sources(frame) != memory.portrait_sources) return "[ui-splice] miss: portrait sources moved\n";
    const uint32_t last_end = memory.span_ends.empty() ? 0 : memory.span_ends.back();
    if (memory.span_ends.size() != memory.entries.size() || last_end != quad_count)
        return "[ui-splice] miss: span table stale\n";
    Alignment alignment = align_entries(memory.entries, entries);
    for (uint32_t j = 0; j < alignment.matches.size(); ++j)
        if (!alignment.matches[j]) splice.changed.push_back(j);
    splice.dropped = std::move(alignment.dropped);
    splice.matches = std::move(alignment.matches);
    const size_t moved = splice.changed.size() + splice.dropped.size();
    if (moved > kSpliceBound)
        return fmt::format("[ui-splice] miss: {} entries changed and {} dropped, over the {} bound\n", splice.changed.size(),
                           splice.dropped.size(), kSpliceBound);
    if (moved == 0) return "[ui-splice] miss: no entry differs (a comparison razor slipped)\n";
    const auto refusal = [&host](const types::ExtractedQuad& entry) {
        return fmt::format("[ui-splice] miss: a {} entry ({}) is not spliceable\n", content_kind(entry.content),
                           host.target_owner_name(entry.target).value_or(""));
    };
    for (uint32_t j : splice.changed)
        if (!spliceable(entries[j])) return refusal(entries[j]);
    for (uint32_t i : splice.dropped)
        if (!spliceable(memory.entries[i])) return refusal(memory.entries[i]);
    std::vector<quarnel_ui::script::feeds::LinkSpan> links;
    std::optional<MinimapOutput> minimap;
    ConversionContext fresh_context = context;
    fresh_context.capture = false;
    for (uint32_t j : splice.changed) {
        const uint32_t start = uint32_t(splice.fresh.size());
        convert_entry(entries[j], fresh_context, {splice.fresh, links, minimap});
        splice.ranges.emplace_back(start, uint32_t(splice.fresh.size()));
    }
    if (!links.empty() || minimap) return "[ui-splice] miss: a re-converted entry wrote a side channel\n";
    return std::nullopt;
}

// Applies a splice to the quad list; whether the list was modified.
bool apply_splice(GateInputs& memory, Splice& splice, size_t next_count, std::vector<ui_pass::UiQuad>& quads) {
    bool in_place = next_count == memory.entries.size();
    for (uint32_t j = 0; in_place && j < splice.matches.size(); ++j)
        in_place = !splice.matches[j] || *splice.matches[j] == j;
    for (size_t c = 0; in_place && c < splice.changed.size(); ++c) {
        const auto [start, end] = span_bounds(memory.span_ends, splice.changed[c]);
        in_place = splice.ranges[c].second - splice.ranges[c].first == end - start;
    }
    if (in_place) {
        bool modified = false;
        for (size_t c = 0; c < splice.changed.size(); ++c) {
            const auto [start, end] = span_bounds(memory.span_ends, splice.changed[c]);
            const std::span<const ui_pass::UiQuad> fresh(splice.fresh.data() + splice.ranges[c].first, end - start);
            if (same_quads(std::span<const ui_pass::UiQuad>(quads.data() + start, end - start), fresh)) continue;
            std::copy(fresh.begin(), fresh.end(), quads.begin() + start);
            modified = true;
        }
        return modified;
    }
    std::vector<ui_pass::UiQuad> rebuilt = std::move(memory.spare_quads);
    rebuilt.clear();
    std::vector<ui_pass::UiQuad> old = std::move(quads);
    std::vector<uint32_t> ends;
    ends.reserve(next_count);
    size_t next_changed = 0;
    for (uint32_t j = 0; j < next_count; ++j) {
        if (const auto& match = splice.matches[j]) {
            // Quads of dropped entries before this one's range are skipped over, never copied.
            const auto [start, end] = span_bounds(memory.span_ends, *match);
            std::move(old.begin() + start, old.begin() + end, std::back_inserter(rebuilt));
        } else {
            const auto [start, end] = splice.ranges[next_changed++];
            rebuilt.insert(rebuilt.end(), splice.fresh.begin() + start, splice.fresh.begin() + end);
        }
        ends.push_back(uint32_t(rebuilt.size()));
    }
    old.clear();
    quads = std::move(rebuilt);
    memory.spare_quads = std::move(old);
    memory.span_ends = std::move(ends);
    return true;
}

// The money icon by amount, or the payload's own icon.
std::optional<std::string> payload_icon(const quarnel_ui::script::cursor::CursorPayload& payload) {
    namespace p = quarnel_ui::script::cursor::payload;
    return std::visit(
        [](const auto& held) -> std::optional<std::string> {
            using Kind = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Kind, p::Money>) return std::string(coin_icon(held.amount));
            else if constexpr (std::is_same_v<Kind, p::Item>) return held.item.icon;
            else if constexpr (std::is_same_v<Kind, p::StabledPet>) return std::nullopt;
            else return held.icon;
        },
        payload);
}

// The cursor's payload drawn at the pointer in capture runs (a capture has no hardware cursor).
void append_cursor_payload(UiScript& host, const PaintFrame& frame, ConversionContext& context,
                           std::vector<ui_pass::UiQuad>& quads) {
    if (!frame.capture || !frame.cursor || !context.assets || !context.images) return;
    const auto payload = host.cursor_payload();
    if (!payload) return;
    const auto icon = payload_icon(*payload);
    if (!icon) return;
    auto image = context.assets->sprite_texture(*icon, *context.images);
    if (!image) return;
    ui_pass::UiQuad q;
    q.texture = std::move(*image);
    q.rect = {frame.cursor->x, frame.cursor->y, frame.cursor->x + 32, frame.cursor->y + 32};
    q.z = std::numeric_limits<uint64_t>::max();
    quads.push_back(std::move(q));
}

}  // namespace paint_detail

bool same_window(const WindowInputs& a, const WindowInputs& b) noexcept {
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    return bits(a.width) == bits(b.width) && bits(a.height) == bits(b.height) &&
           bits(a.pixel_scale) == bits(b.pixel_scale) && bits(a.window_scale) == bits(b.window_scale);
}

Alignment align_entries(std::span<const types::ExtractedQuad> previous, std::span<const types::ExtractedQuad> next) {
    Alignment out;
    out.matches.assign(next.size(), std::nullopt);
    std::vector<bool> matched(previous.size(), false);
    size_t i = 0;
    for (size_t j = 0; j < next.size();) {
        if (i >= previous.size()) {
            ++j;
        } else if (previous[i].z < next[j].z) {
            ++i;
        } else if (previous[i].z > next[j].z) {
            ++j;
        } else {
            if (same_entry(previous[i], next[j])) {
                out.matches[j] = uint32_t(i);
                matched[i] = true;
            }
            ++i;
            ++j;
        }
    }
    for (size_t k = 0; k < previous.size(); ++k)
        if (!matched[k]) out.dropped.push_back(uint32_t(k));
    return out;
}

std::pair<uint32_t, uint32_t> span_bounds(std::span<const uint32_t> span_ends, size_t i) {
    return {i == 0 ? 0 : span_ends[i - 1], span_ends[i]};
}

PaintPath paint_host(quarnel_ui::script::UiScript& host, GateInputs& memory, const PaintFrame& frame,
                     ConversionContext& caller_context, PaintOutputs out) {
    using namespace paint_detail;
    // This frame's conversions see this frame's focused edit box; the caller's context keeps none.
    ConversionContext context = caller_context;
    const bool costs = frame.costs_on;
    const Clock::time_point started = Clock::now();
    const float L = context.pixel_scale;
    UiFrameCost& cost = out.cost;

    // Input routing and the systems after the tick can have changed texts: measure and resolve again.
    if (context.atlas) {
        if (tick::measure_fontstrings(host, *context.atlas, L, cost, costs)) {
            host.resolve();
            if (tick::measure_fontstrings(host, *context.atlas, L, cost, costs)) host.resolve();
        } else {
            host.resolve();
        }
    } else {
        host.resolve();
    }
    const Micros measure_us = micros_since(started) + (frame.pass ? frame.pass->lines_us : 0);

    if (context.atlas)
        if (auto request = host.editbox_advances_request()) {
            quarnel_ui::script::measure::EditBoxAdvances advances;
            {
                const auto guard = context.atlas->lock();
                advances = ui_text::measurer::editbox_advances(*guard, L, *request);
            }
            host.set_editbox_advances(request->script_id, request->key, std::move(advances.advances),
                                      std::move(advances.row_starts), advances.line_height);
        }
    const std::optional<quarnel_ui::script::editbox::EditBoxTextUi> editbox = host.focused_editbox_text_ui();
    const Clock::time_point extract_start = Clock::now();
    std::vector<types::ExtractedQuad> entries = host.extract();
    const size_t entry_count = entries.size();
    const Clock::time_point extracted = Clock::now();
    const Micros extract_us = micros_since(extract_start);
    context.editbox = editbox ? &*editbox : nullptr;

    std::vector<ui_pass::UiQuad>& quads = out.quads.base;
    const auto record = [&](PaintPath path, Micros convert_us, Micros diff_us, uint64_t changed, uint64_t dropped,
                            bool list_changed, size_t spliced) {
        if (!costs) return;
        cost.tick_us = frame.pass ? frame.pass->tick_us : 0;
        cost.resolve_us = frame.pass ? frame.pass->resolve_us : 0;
        cost.measure_us = measure_us;
        cost.extract_us = extract_us;
        cost.convert_us = convert_us;
        cost.diff_us = diff_us;
        cost.quads = quads.size();
        cost.solves = host.layout_solves() - (frame.pass ? frame.pass->solves_before : 0);
        cost.derivations = host.layout_derivations() - (frame.pass ? frame.pass->derivations_before : 0);
        cost.changed = changed;
        cost.dropped = dropped;
        cost.skipped = path == PaintPath::Skip;
        if (!ui_cost_enabled()) return;
        std::string line = fmt::format("[ui-cost] tick={} resolve={} measure={} exm={} exa={} diff={} eq={} quads={} solves={} "
                                       "changed={} skip={}",
                                       printable(cost.tick_us), printable(cost.resolve_us), printable(measure_us),
                                       printable(extract_us), printable(convert_us), printable(diff_us), entry_count,
                                       quads.size(), cost.solves, list_changed ? 1 : 0, path == PaintPath::Skip ? 1 : 0);
        if (path == PaintPath::Splice) line += fmt::format(" spliced={} dropped={}", spliced, dropped);
        fmt::print(out.diagnostics, "{}\n", line);
    };

    const std::optional<std::string> miss = gate_miss(host, memory, frame, editbox, entries);
    if (!miss) {
        record(PaintPath::Skip, micros_since(extracted), 0, 0, 0, false, 0);
        return PaintPath::Skip;
    }
    const bool gate_log = gate_log_enabled();
    if (gate_log) fmt::print(out.diagnostics, "{}", *miss);

    Splice splice;
    const std::optional<std::string> refused =
        try_splice(host, memory, frame, editbox, entries, quads.size(), context, splice);
    if (!refused) {
        const size_t next_count = entries.size();
        const bool modified = apply_splice(memory, splice, next_count, quads);
        if (modified) out.quads.base_dirty = true;
        memory.entries = std::move(entries);
        if (splice_verify_enabled()) verify_splice(memory.entries, memory.span_ends, quads, context, host, out.diagnostics);
        record(PaintPath::Splice, micros_since(extracted), 0, splice.changed.size(), splice.dropped.size(), modified,
               splice.changed.size());
        return PaintPath::Splice;
    }
    if (gate_log) fmt::print(out.diagnostics, "{}", *refused);

    // The full path.
    memory.window = frame.window;
    memory.glyph_generation = frame.glyph_generation;
    memory.editbox_ui = editbox;
    memory.portrait_sources = portrait_sources(frame);
    memory.entries = std::move(entries);
    if (context.booth.panes) context.booth.panes->requests.clear();
    ConversionContext full_context = context;
    full_context.capture = frame.capture;
    std::vector<ui_pass::UiQuad> fresh;
    fresh.reserve(quads.size());
    std::vector<uint32_t> ends;
    ends.reserve(memory.entries.size());
    std::vector<quarnel_ui::script::feeds::LinkSpan> links;
    std::optional<MinimapOutput> minimap;
    for (const types::ExtractedQuad& entry : memory.entries) {
        convert_entry(entry, full_context, {fresh, links, minimap});
        ends.push_back(uint32_t(fresh.size()));
    }
    memory.span_ends = std::move(ends);
    append_cursor_payload(host, frame, full_context, fresh);
    host.set_link_spans(links);
    if (out.minimap) *out.minimap = minimap;
    const Clock::time_point converted = Clock::now();
    bool replaced = false;
    if (!same_quads(fresh, quads)) {
        if (ui_diff_enabled()) fmt::print(out.diagnostics, "{}\n", quad_diff_line(quads, fresh));
        quads = std::move(fresh);
        out.quads.base_dirty = true;
        replaced = true;
    }
    const Micros convert_us = std::chrono::duration_cast<std::chrono::microseconds>(converted - extracted).count();
    record(PaintPath::Full, convert_us, micros_since(converted), 0, 0, replaced, 0);
    return PaintPath::Full;
}

void paint_script(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, PrimaryWindows windows,
                  engine::Res<UiPassState> pass, engine::ResMut<UiFrameCost> cost,
                  engine::ResMut<ui_pass::UiQuads> quads, PaintNeighbours neighbours,
                  engine::Local<VmMemo<GateInputs>> memory) {
    if (!pass->ticked || !vm) return;
    quarnel_ui::script::UiScript* host = &(*vm).bypass_change_detection();
    GateInputs& gate = memory->get_reset_for_session(host->session()).value;
    if (windows.count() != 1) return;
    const auto [window] = *windows.single();

    const float s = pass->window_scale;
    PaintFrame frame;
    frame.window = {float(window.physical.x) / s, float(window.physical.y) / s, pass->pixel_scale, s};
    if (window.cursor_physical) {
        const glm::dvec2 c = *window.cursor_physical;
        if (c.x >= 0 && c.y >= 0 && c.x < window.physical.x && c.y < window.physical.y)
            frame.cursor = glm::vec2(c) / s;
    }
    ConversionContext context;
    context.pixel_scale = pass->pixel_scale;
    context.width = frame.window.width;
    context.height = frame.window.height;
    context.window_scale = s;
    if (neighbours.assets && neighbours.images) {
        context.assets = &(*neighbours.assets).bypass_change_detection();
        context.images = &(*neighbours.images).bypass_change_detection();
    }
    if (neighbours.atlas) {
        context.atlas = &(*neighbours.atlas).bypass_change_detection();
        frame.glyph_generation = context.atlas->generation;
    }
    if (neighbours.booth.portraits) {
        context.booth.portraits = &(*neighbours.booth.portraits).get();
        frame.portraits = context.booth.portraits;
    }
    if (neighbours.booth.panes) context.booth.panes = &(*neighbours.booth.panes).bypass_change_detection();
    if (neighbours.booth.tiles) context.booth.tiles = &(*neighbours.booth.tiles).bypass_change_detection();
    frame.pass = &pass.get();
    frame.capture = bool(neighbours.capture);
    frame.costs_on = ui_cost_enabled() || (neighbours.cost_wanted && (*neighbours.cost_wanted)->on);

    ui_pass::UiQuads& lanes = quads.bypass_change_detection();
    std::optional<MinimapOutput> minimap;
    std::optional<MinimapOutput>* minimap_out = neighbours.minimap ? &minimap : nullptr;
    const PaintPath path =
        paint_host(*host, gate, frame, context, {lanes, cost.bypass_change_detection(), minimap_out, stderr});
    // Only a painted frame counts as a write: a skip leaves every output as it was.
    if (path != PaintPath::Skip) {
        if (lanes.base_dirty) (void)quads.edit();
        if (neighbours.booth.panes) (void)(*neighbours.booth.panes).edit();
        if (neighbours.booth.tiles) (void)(*neighbours.booth.tiles).edit();
    }
    if (frame.costs_on) (void)cost.edit();
    if (path == PaintPath::Full && neighbours.minimap) {
        minimap::MinimapWidget placed;
        if (minimap) {
            placed.placed = true;
            placed.rect = minimap->rect;
            placed.z = std::bit_cast<int64_t>(minimap->z);
            placed.alpha = minimap->alpha;
            placed.zoom = minimap->zoom;
            placed.inside_zoom = minimap->inside_zoom;
        }
        (*neighbours.minimap).edit() = placed;
    }
}

}  // namespace quarnel_app::ui_script::extract
