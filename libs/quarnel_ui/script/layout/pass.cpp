/*
 * Brings the stored frame and region rectangles up to date, doing as little work as its gates
 * allow. An unchanged epoch ends the pass at once; otherwise a ledger of touched ids has just
 * those nodes hashed again, while a missing ledger means rebuilding the graph and the whole
 * fingerprint. The nodes in scope are then solved in rounds, frames before regions, until no
 * rectangle moves. A converged pass commits hashes, epoch and an empty ledger for the next one; a
 * pass that hits the round limit leaves them cleared, which forces a full derivation.
 */
#include "quarnel_ui/script/layout/pass.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/layout/fingerprint.hpp"
#include "quarnel_ui/script/layout/tooltips.hpp"
#include "quarnel_ui/script/layout_cache.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/switches.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::layout_pass {

namespace pass_detail {

using layout::Anchor;
using layout::LayoutInput;
using layout::Rect;
using layout_cache::FrameRow;
using layout_cache::InputFingerprint;
using layout_cache::LayoutScope;
using layout_cache::RegionRow;
using widget::FrameHandle;
using widget::RegionHandle;

// A switch read once, and again only after the environment seam changed (for tests): the common
// case costs two atomic loads.
class ExactlyOneSwitch {
public:
    explicit constexpr ExactlyOneSwitch(const engine::env::Switch& variable) noexcept : variable_(variable) {}

    bool on() {
        const uint64_t generation = engine::env::generation() + 1;  // 0 stays "never read"
        // The acquire load pairs with the release store below: a thread that sees the current
        // generation also sees the value stored before it.
        if (generation_.load(std::memory_order_acquire) == generation) return value_.load(std::memory_order_relaxed);
        const bool value = variable_.equals("1");
        value_.store(value, std::memory_order_relaxed);
        generation_.store(generation, std::memory_order_release);
        return value;
    }

private:
    // Held by reference, so the switch variable must outlive this object.
    const engine::env::Switch& variable_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> value_{false};
};

ExactlyOneSwitch layout_prof_switch{quarnel_ui::switches::layout_prof};
ExactlyOneSwitch layout_verify_switch{quarnel_ui::switches::layout_verify};

[[noreturn]] void stop_layout_program(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

// Stricter than comparing floats: a NaN edge equals itself when the bits match, and 0.0 differs
// from -0.0. The verify runs use it to ask for identical results.
bool same_rect_bits(const Rect& a, const Rect& b) {
    return std::bit_cast<uint32_t>(a.bottom) == std::bit_cast<uint32_t>(b.bottom) &&
           std::bit_cast<uint32_t>(a.left) == std::bit_cast<uint32_t>(b.left) &&
           std::bit_cast<uint32_t>(a.top) == std::bit_cast<uint32_t>(b.top) &&
           std::bit_cast<uint32_t>(a.right) == std::bit_cast<uint32_t>(b.right);
}

// Equal sizes plus every handle of one map found in the other means the two hold the same handles,
// so one direction is enough.
template <class Handle>
bool same_rect_maps(const std::unordered_map<Handle, Rect>& a, const std::unordered_map<Handle, Rect>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [handle, rect] : a) {
        const auto it = b.find(handle);
        if (it == b.end() || !same_rect_bits(rect, it->second)) return false;
    }
    return true;
}

// Stores the rectangle unless the stored one is the same; true when that moved something.
template <class Handle>
bool store_rect(std::unordered_map<Handle, Rect>& rects, Handle handle, const Rect& rect) {
    auto [it, inserted] = rects.try_emplace(handle, rect);
    // A first rectangle counts as a move, since nodes anchored to this one may now be resolvable.
    if (inserted) return true;
    if (it->second == rect) return false;
    it->second = rect;
    return true;
}

// Reports a move only when there was something to remove, so a node that stays unresolved does not
// keep the rounds going.
template <class Handle>
bool drop_rect(std::unordered_map<Handle, Rect>& rects, Handle handle) {
    return rects.erase(handle) != 0;
}

// Generation 2, index 5 gives 0x0000000200000005, so a slot reused under a new generation feeds a
// different value.
uint64_t region_handle_bits(RegionHandle region) { return (uint64_t(region.generation) << 32) | region.index; }

// A missing pair feeds one absent value, a present one its two floats.
void feed_optional_pair(InputFingerprint& fingerprint, bool present, float first, float second) {
    if (present) {
        fingerprint.feed_f32(first);
        fingerprint.feed_f32(second);
    } else {
        fingerprint.feed_absent();
    }
}

// The state of one pass that lives only while it runs.
struct PassState {
    bool verify = false;
    bool quiet = false;           // the epoch gate judged the frame quiet
    // Seeded from the ledger: rows and edges of the last full derivation are reused, not rebuilt.
    bool incremental = false;
    // For a full pass, the fingerprint equals the committed one; for an incremental pass, no named
    // node's hash changed.
    bool nothing_to_do = false;
    bool forced = false;          // a verify-run resolve of a pass the change gate stopped
    // Filled by a full derivation only, and committed to the model once the rounds converge.
    std::pair<uint64_t, uint64_t> fingerprint{};
    // Nodes with a row in this full pass. Once committed, the next full pass uses it to notice
    // nodes that vanished.
    uint64_t live_nodes = 0;
    bool full_scope = false;
    // The rectangles as they were before a forced resolve, to compare with its result.
    std::unordered_map<FrameHandle, Rect> frame_copy;
    std::unordered_map<RegionHandle, Rect> region_copy;
};

// The frames of a full derivation, in the order their ids were handed out.
std::vector<std::pair<FrameHandle, ids::ScriptId>> listed_frames(const model::Model& model) {
    std::vector<std::pair<FrameHandle, ids::ScriptId>> frames;
    const auto& entries = model.frames_by_id.entries();
    for (size_t id = 0; id < entries.size(); ++id) {
        if (!entries[id]) continue;
        const FrameHandle frame = *entries[id];
        const auto known = model.frame_ids.find(frame);
        // Lists each frame only under its current id. If slot 7 still holds a frame whose id is
        // now 9, it is passed over at 7 and listed at 9.
        if (known == model.frame_ids.end() || known->second != id || !model.arena.is_live(frame)) continue;
        frames.emplace_back(frame, ids::ScriptId(id));
    }
    return frames;
}

// The regions with data, in the order of their ids (those without one after, by slot).
std::vector<RegionHandle> listed_regions(const model::Model& model) {
    std::vector<std::tuple<uint64_t, uint32_t, uint32_t>> keys;
    keys.reserve(model.region_data.size());
    for (const auto& [region, data] : model.region_data) {
        const auto id = model.region_id_of(region);
        // A region without an id gets 2^32, above any 32-bit id, and so sorts last. The sort
        // matters because the fingerprint depends on feeding order and must not vary with how
        // region_data happens to iterate.
        keys.emplace_back(id ? uint64_t(*id) : (uint64_t(1) << 32), region.index, region.generation);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<RegionHandle> regions;
    regions.reserve(keys.size());
    for (const auto& [order, index, generation] : keys) regions.push_back(RegionHandle{index, generation});
    return regions;
}

// Step 3b: the whole dependency graph and the whole-input fingerprint.
void derive_layout_graph(model::Model& model, PassState& pass, PreambleProf& prof) {
    model.layout_counters.derivations += 1;
    LayoutScope& scope = model.layout_scope;

    const auto frames = listed_frames(model);
    for (const auto& [frame, id] : frames) {
        const widget::Frame* record = model.arena.frame(frame);
        // An existing input keeps its anchors and size; only scale and clamping are refreshed from
        // the frame. A frame without one starts with no anchors and zero size.
        auto [it, inserted] = model.layout_inputs.try_emplace(frame, LayoutInput::sized({}, 0, 0));
        LayoutInput& input = it->second;
        input.scale = record ? record->effective_scale : 1.0f;
        input.clamped = record && record->clamped_to_screen;
        if (input.clamped) {
            input.clamp_width = model.screen.right;
            input.clamp_height = model.screen.top;
        }
    }
    prof.record(2, prof.lap());

    std::unordered_map<FrameHandle, Anchor> scroll_anchors;
    for (const auto& [frame, id] : frames) {
        const widget::Frame* record = model.arena.frame(frame);
        if (!record || record->kind != widget::FrameKind::ScrollFrame) continue;
        const auto* state = std::get_if<widget::kinds::ScrollFrameState>(&record->state);
        if (!state || !state->scroll_child || !model.arena.is_live(*state->scroll_child)) continue;
        // Keyed by the child, which is placed at the scroll frame's top left plus the offsets. If
        // two scroll frames name the same child, the one with the later id wins, as frames come in
        // id order.
        scroll_anchors[*state->scroll_child] =
            Anchor{id, state->horizontal_offset, state->vertical_offset, layout::point::TopLeft, layout::point::TopLeft};
    }
    prof.record(3, prof.lap());

    // Regions that died or lost their anchors get no row below, so no round would ever update or
    // drop their rectangles; they have to go here.
    std::erase_if(model.region_rects, [&model](const auto& entry) {
        if (!model.arena.is_live(entry.first)) return true;
        const auto data = model.region_data.find(entry.first);
        return data == model.region_data.end() || data->second.anchors.empty();
    });
    prof.record(4, prof.lap());

    // Leaves room past next_script_id for one more id per region with data. The bounds tests below
    // skip any id outside the arrays.
    scope.begin_full(size_t(model.next_script_id) + model.region_data.size() + 1);
    prof.record(5, prof.lap());

    InputFingerprint whole;
    // The screen goes into the whole fingerprint but into no node hash, which is why the scope
    // step compares the screen separately.
    whole.feed_f32(model.screen.bottom);
    whole.feed_f32(model.screen.left);
    whole.feed_f32(model.screen.top);
    whole.feed_f32(model.screen.right);
    for (const auto& [frame, id] : frames) {
        const auto input = model.layout_inputs.find(frame);
        if (input == model.layout_inputs.end()) continue;
        std::optional<Anchor> scroll_anchor;
        if (const auto it = scroll_anchors.find(frame); it != scroll_anchors.end()) scroll_anchor = it->second;
        whole.feed(id);
        whole.input(input->second);
        layout_cache::feed_scroll_anchor(whole, scroll_anchor);
        if (id < scope.current_hashes.size()) {
            scope.current_hashes[id] = layout_cache::frame_node_hash(input->second, scroll_anchor);
            // Takes the row's index before the row is appended, so this line must stay ahead of
            // the push_back.
            scope.node_rows[id] = int32_t(scope.frame_rows.size());
        }
        scope.frame_rows.push_back(FrameRow{frame, id, scroll_anchor});
        // A scroll anchor replaces the frame's own anchors when it is solved, so the child then
        // depends on the scroll frame alone.
        if (scroll_anchor) {
            scope.add_edge(scroll_anchor->target, id);
        } else {
            for (const Anchor& anchor : input->second.anchors) scope.add_edge(anchor.target, id);
        }
    }
    whole.feed(scope.frame_rows.size());
    prof.record(6, prof.lap());

    uint64_t regions_fed = 0;
    for (const RegionHandle region : listed_regions(model)) {
        const auto data = model.region_data.find(region);
        // An unanchored region has no rectangle to compute, so it gets neither a row nor a place
        // in the fingerprint.
        if (data == model.region_data.end() || data->second.anchors.empty()) continue;
        const types::RegionData& rd = data->second;
        whole.feed(region_handle_bits(region));
        whole.feed(rd.anchors.size());
        for (const Anchor& anchor : rd.anchors) whole.anchor(anchor);
        feed_optional_pair(whole, rd.size.has_value(), rd.size ? (*rd.size)[0] : 0, rd.size ? (*rd.size)[1] : 0);
        const types::TextMeasurement* measured = layout_cache::counted_measurement(rd);
        feed_optional_pair(whole, measured != nullptr, measured ? measured->width : 0, measured ? measured->height : 0);
        // The fill counts for the whole input too: a full pass must not skip a texture change.
        layout_cache::feed_region_fill(whole, rd);
        const widget::Region* record = model.arena.region(region);
        if (record) {
            const ids::ScriptId id = model.region_id(region);
            if (id < scope.current_hashes.size()) {
                scope.current_hashes[id] = layout_cache::region_node_hash(rd);
                // The marker bit tells region rows from frame rows in the shared table: region row
                // 3 is stored as the bit combined with 3.
                scope.node_rows[id] = int32_t(uint32_t(scope.region_rows.size()) | LayoutScope::region_row_bit);
            }
            for (const Anchor& anchor : rd.anchors) scope.add_edge(anchor.target, id);
            // A region is solved with its owner's scale, which its own hash leaves out. This edge
            // is what carries a scale change from the owner to the region.
            if (const auto owner = model.frame_id_of(record->owner)) scope.add_edge(*owner, id);
            scope.region_rows.push_back(
                RegionRow{region, id, record->owner, record->kind == widget::region_kind::font_string});
        }
        whole.feed(record ? 1 : 0);
        regions_fed += 1;
    }
    whole.feed(regions_fed);
    pass.fingerprint = whole.lanes();
    // With no committed fingerprint, as after a pass that did not converge, the pass is never
    // skipped.
    pass.nothing_to_do = model.layout_fingerprint && *model.layout_fingerprint == pass.fingerprint;
    prof.record(7, prof.lap());
}

// Step 3a: the named nodes whose hash really changed, and what depends on them.
void seed_incremental(model::Model& model, PassState& pass, const std::vector<ids::ScriptId>& ledger) {
    // Works on the rows and edges of the last full derivation and adds none. A write that gives an
    // anchor a new target therefore needs a full pass, not just a ledger entry.
    LayoutScope& scope = model.layout_scope;
    scope.begin_incremental();
    for (const ids::ScriptId id : ledger) {
        const int32_t row = scope.row_of(id);
        // An id without a row took no part in the last derivation, for example a region without
        // anchors, so there is nothing to solve for it.
        if (row == LayoutScope::no_row) continue;
        uint64_t hash;
        if ((uint32_t(row) & LayoutScope::region_row_bit) == 0) {
            if (size_t(row) >= scope.frame_rows.size()) continue;
            const FrameRow& frame_row = scope.frame_rows[size_t(row)];
            const auto input = model.layout_inputs.find(frame_row.frame);
            if (input == model.layout_inputs.end()) continue;
            // Only the layout input is read anew; the scroll anchor is the one held in the row.
            hash = layout_cache::frame_node_hash(input->second, frame_row.scroll_anchor);
        } else {
            const size_t index = uint32_t(row) & ~LayoutScope::region_row_bit;
            if (index >= scope.region_rows.size()) continue;
            const auto data = model.region_data.find(scope.region_rows[index].region);
            if (data == model.region_data.end()) continue;
            hash = layout_cache::region_node_hash(data->second);
        }
        // A node never hashed has 0 here, which no real hash equals, so it counts as changed.
        const uint64_t previous = id < scope.previous_hashes.size() ? scope.previous_hashes[id] : 0;
        if (hash == previous) continue;
        // The new hash waits in this list and is written back only after convergence. An id named
        // twice is listed twice with the same hash, which does no more than repeat the write.
        scope.changed.emplace_back(id, hash);
        scope.mark(id);
    }
    scope.close();
    pass.nothing_to_do = scope.changed.empty();
}

// Step 12: the size a region is placed with.
std::pair<float, float> region_size(const model::Model& model, const types::RegionData& data, bool font_string) {
    const float set_width = data.size ? (*data.size)[0] : 0;
    const float set_height = data.size ? (*data.size)[1] : 0;
    float width = set_width;
    float height = set_height;
    // Zero means not set, separately for each axis: a set size of 100 by 0 with a measured text of
    // 80 by 14 gives 100 by 14.
    if (const types::TextMeasurement* measured = layout_cache::counted_measurement(data)) {
        width = set_width != 0 ? set_width : measured->width;
        height = set_height != 0 ? set_height : measured->height;
    }
    // Font strings never fall back to a fill; an empty one is still placed, as 1 by 1.
    if (font_string) return {std::max(width, 1.0f), std::max(height, 1.0f)};
    // Fills only the axis still at zero: a solid colour of 40 by 0 becomes 40 by 8. A texture of
    // unknown size leaves the zero.
    if (width == 0 || height == 0) {
        if (const auto span = content_span(data, model.texture_size_probe)) {
            if (width == 0) width = span->first;
            if (height == 0) height = span->second;
        }
    }
    return {width, height};
}

// Solved rows are computed in each round. Fixed and fed rows hand the solver rectangles already
// stored, for others to anchor to.
struct Classified {
    std::vector<uint32_t> solved_frames, fixed_frames, solved_regions, fed_regions;  // row indices
};

// Step 7.
Classified classify_scope(model::Model& model, PassState& pass) {
    LayoutScope& scope = model.layout_scope;
    const size_t nodes = scope.node_rows.size();
    // An incremental pass was marked while seeding; only a full pass still has to choose its
    // marks.
    if (!pass.incremental) {
        uint64_t live = 0, hashed = 0;
        for (size_t node = 0; node < nodes; ++node) {
            if (scope.node_rows[node] == LayoutScope::no_row) continue;
            live += 1;
            if (node < scope.previous_hashes.size() && scope.previous_hashes[node] != 0) hashed += 1;
        }
        pass.live_nodes = live;
        const bool same_screen = scope.last_screen && *scope.last_screen == model.screen;
        // Marking only changed nodes needs every previously live node to be still here, because a
        // vanished one cannot mark what depended on it. If the last pass had 5 live nodes and one
        // is gone, hashed is 4 and everything is solved. New nodes do no harm: their previous hash
        // is 0, so they are marked.
        const bool selective = !scope.previous_hashes.empty() && same_screen && hashed == scope.live_node_count &&
                               !pass.forced;
        if (selective) {
            for (size_t node = 0; node < nodes; ++node) {
                if (scope.node_rows[node] == LayoutScope::no_row) continue;
                const uint64_t previous = node < scope.previous_hashes.size() ? scope.previous_hashes[node] : 0;
                if (scope.current_hashes[node] != previous) scope.mark(uint32_t(node));
            }
            // Extends the marks to whatever depends on the changed nodes, so it must follow the
            // last mark.
            scope.close();
        } else {
            scope.dirty_all();
        }
    }
    Classified out;
    bool every_marked = true;
    for (size_t node = 0; node < nodes; ++node) {
        const int32_t row = scope.node_rows[node];
        if (row == LayoutScope::no_row) continue;
        const bool marked = scope.in_scope[node] != 0;
        if (!marked) every_marked = false;
        const bool region = (uint32_t(row) & LayoutScope::region_row_bit) != 0;
        const uint32_t index = uint32_t(row) & ~LayoutScope::region_row_bit;
        if (region) {
            if (marked) out.solved_regions.push_back(index);
            // Marked regions are fed too: frames are solved before regions in a round, so a frame
            // anchored to a region has to use the region's rectangle from the round before.
            if (marked || scope.has_dependant_in_scope(uint32_t(node))) out.fed_regions.push_back(index);
        } else if (marked) {
            out.solved_frames.push_back(index);
        } else if (scope.has_dependant_in_scope(uint32_t(node))) {
            // An unmarked frame matters only as a fixed target for something that is being solved;
            // the rest stay out of the solver.
            out.fixed_frames.push_back(index);
        }
    }
    // Used only for the wording of the profiling line.
    pass.full_scope = every_marked;
    model.layout_counters.last_scope = {out.solved_frames.size(), out.solved_regions.size()};
    return out;
}

uint64_t micros_since(std::chrono::steady_clock::time_point start) {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

// Step 8: rounds until nothing moves or the limit. True when the pass converged.
bool run_rounds(model::Model& model, const Classified& scope_lists, bool full_scope, bool prof) {
    LayoutScope& scope = model.layout_scope;
    layout::LayoutSolver& solver = model.solver;
    // With 3 frame rows and 4 regions the limit is 9 moving rounds. A chain without a cycle
    // settles within it, so reaching it points to anchors that chase each other.
    const uint64_t limit = uint64_t(scope.frame_rows.size()) + model.region_data.size() + 2;
    uint64_t moving_rounds = 0, rounds = 0, region_resolutions = 0, frame_us = 0, region_us = 0;
    // The lookup gives index 0, the screen, its rectangle like any other index, rather than none: a
    // region anchored to nil is placed against the screen, as a frame anchored to nil is.
    const layout::TargetLookup lookup = [&solver](uint32_t index) { return solver.rect(index); };
    bool converged = false;
    while (true) {
        rounds += 1;
        model.layout_counters.rounds += 1;
        bool moved = false;
        const auto frame_start = std::chrono::steady_clock::now();
        // The solver starts empty each round, so the screen and all fixed rectangles have to be
        // given again before frames are solved.
        solver.begin();
        solver.ensure(0);
        solver.set_external(0, model.screen);
        for (const uint32_t index : scope_lists.fed_regions) {
            const RegionRow& row = scope.region_rows[index];
            // A region that has no rectangle yet is left out; frames anchored to it can resolve in
            // a later round, once it has one.
            if (const auto it = model.region_rects.find(row.region); it != model.region_rects.end()) {
                solver.ensure(row.node);
                solver.set_external(row.node, it->second);
            }
        }
        for (const uint32_t index : scope_lists.fixed_frames) {
            const FrameRow& row = scope.frame_rows[index];
            if (const auto it = model.frame_rects.find(row.frame); it != model.frame_rects.end()) {
                solver.ensure(row.node);
                solver.set_external(row.node, it->second);
            }
        }
        for (const uint32_t index : scope_lists.solved_frames) {
            const FrameRow& row = scope.frame_rows[index];
            const auto input = model.layout_inputs.find(row.frame);
            if (input == model.layout_inputs.end()) continue;
            solver.ensure(row.node);
            if (row.scroll_anchor)
                solver.set_frame_anchored(row.node, input->second, *row.scroll_anchor);
            else
                solver.set_frame(row.node, input->second);
        }
        solver.solve();
        for (const uint32_t index : scope_lists.solved_frames) {
            const FrameRow& row = scope.frame_rows[index];
            // A frame that cannot be resolved loses its old rectangle, so nothing stays anchored
            // to a stale position.
            if (const auto rect = solver.rect(row.node); rect && solver.is_input(row.node))
                moved |= store_rect(model.frame_rects, row.frame, *rect);
            else
                moved |= drop_rect(model.frame_rects, row.frame);
        }
        if (prof) frame_us += micros_since(frame_start);
        const auto region_start = std::chrono::steady_clock::now();
        for (const uint32_t index : scope_lists.solved_regions) {
            const RegionRow& row = scope.region_rows[index];
            const auto data = model.region_data.find(row.region);
            if (data == model.region_data.end()) continue;
            region_resolutions += 1;
            const auto [width, height] = region_size(model, data->second, row.font_string);
            LayoutInput input = LayoutInput::sized(data->second.anchors, width, height);
            const widget::Frame* owner = model.arena.frame(row.owner);
            input.scale = owner ? owner->effective_scale : 1.0f;
            const layout::RectEdges edges = layout::resolve_rect_edges(input, lookup);
            // All four edges are required; a region with one undetermined edge has no rectangle.
            if (edges.bottom && edges.left && edges.top && edges.right) {
                const Rect rect{*edges.bottom, *edges.left, *edges.top, *edges.right};
                solver.ensure(row.node);
                // Handing the result to the solver lets regions later in this list anchor to it in
                // the same round.
                solver.set_external(row.node, rect);
                moved |= store_rect(model.region_rects, row.region, rect);
            } else {
                moved |= drop_rect(model.region_rects, row.region);
            }
        }
        if (prof) region_us += micros_since(region_start);
        // Convergence takes one full round without a move. If a frame is anchored to a region that
        // moves, round 1 moves the region, round 2 the frame, and round 3 finds nothing left,
        // giving 3 rounds of which 2 moved.
        if (!moved) {
            converged = true;
            break;
        }
        moving_rounds += 1;
        if (moving_rounds >= limit) {
            model.record_warning(fmt::format(
                "layout: anchor graph did not converge in {} rounds \u2014 an anchor cycle? (rects left at their last pass)",
                limit));
            break;
        }
    }
    // The completion line; a pass stopped at the round limit prints none.
    if (prof && converged) {
        std::fputs(fmt::format("[layout-prof] rounds={} frames={} regions_total={} anchored={} solved={} swept={} "
                               "scope={} regions_swept={} frame_us={} region_us={}\n",
                               rounds, scope.frame_rows.size(), model.region_data.size(), scope.region_rows.size(),
                               scope_lists.solved_frames.size(), scope_lists.solved_regions.size(),
                               full_scope ? "full" : "dirty", region_resolutions, frame_us, region_us)
                       .c_str(),
                   stderr);
    }
    return converged;
}

}  // namespace pass_detail

// An empty result means the size is unknown, either because no probe is set or because the probe
// has no answer for the path.
std::optional<std::pair<float, float>> texel_span(const surface::TextureSizeProbe& probe, std::string_view path) {
    if (!probe) return std::nullopt;
    const auto size = probe(path);
    if (!size) return std::nullopt;
    return std::pair{float(size->first), float(size->second)};
}

// The natural size used for axes left at zero. A solid colour wins over a texture when both are
// set.
std::optional<std::pair<float, float>> content_span(const types::RegionData& data, const surface::TextureSizeProbe& probe) {
    if (data.solid_color) return std::pair{8.0f, 8.0f};
    if (data.texture) return texel_span(probe, *data.texture);
    return std::nullopt;
}

// Compares each watched frame's size before and after the pass and queues an entry for those that
// changed. Position does not count: a frame going from left 10, right 110 to left 20, right 120 is
// still 100 wide and queues nothing.
void queue_size_changes(const SizeWatchSnapshot& snapshot,
                        const std::unordered_map<widget::FrameHandle, layout::Rect>& frame_rects,
                        const std::unordered_map<widget::FrameHandle, ids::ScriptId>& frame_ids,
                        std::vector<std::tuple<ids::ScriptId, float, float>>& size_changes) {
    if (frame_ids.empty()) return;
    constexpr double threshold = 2.384185791015625e-07;  // 2^-22
    for (const auto& [frame, before] : snapshot) {
        const auto now = frame_rects.find(frame);
        // A frame that lost its rectangle has no new size to report.
        if (now == frame_rects.end()) continue;
        // Without an earlier rectangle the old size is zero, so a frame's first layout is reported
        // unless its size is zero too.
        const double old_width = before ? double(before->right) - double(before->left) : 0.0;
        const double old_height = before ? double(before->top) - double(before->bottom) : 0.0;
        const float width = now->second.right - now->second.left;
        const float height = now->second.top - now->second.bottom;
        const double new_width = double(now->second.right) - double(now->second.left);
        const double new_height = double(now->second.top) - double(now->second.bottom);
        // Written as a negation so that a NaN size, for which both comparisons are false, is
        // skipped as well.
        if (!(std::abs(new_width - old_width) >= threshold || std::abs(new_height - old_height) >= threshold)) continue;
        const auto id = frame_ids.find(frame);
        if (id == frame_ids.end()) continue;
        size_changes.emplace_back(id->second, width, height);
    }
}

bool layout_prof_enabled() { return pass_detail::layout_prof_switch.on(); }
bool layout_verify_enabled() { return pass_detail::layout_verify_switch.on(); }

PreambleProf::PreambleProf(bool enabled) : enabled_(enabled) {
    if (enabled_) last_ = std::chrono::steady_clock::now();
}

// Each lap starts where the last one ended, so a step's time has to be taken right after it. When
// disabled, no clock is read.
uint64_t PreambleProf::lap() {
    if (!enabled_) return 0;
    const auto now = std::chrono::steady_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
    last_ = now;
    return uint64_t(micros);
}

void PreambleProf::report(bool skips, size_t frames, size_t anchored) const {
    if (!enabled_) return;
    // A full derivation fills slots 2 to 7 and an incremental pass slot 8; the tooltip and
    // snapshot slots 0 and 1 belong to both.
    uint64_t total = 0;
    for (const uint64_t lap : laps) total += lap;
    std::fputs(fmt::format("[layout-pre] skips={} incr={} frames={} anchored={} total_us={} tooltip={} watched={} "
                           "ids={} scroll={} retain={} begin={} fp_frames={} fp_regions={} seed={}\n",
                           skips ? 1 : 0, incremental ? 1 : 0, frames, anchored, total, laps[0], laps[1], laps[2],
                           laps[3], laps[4], laps[5], laps[6], laps[7], laps[8])
                   .c_str(),
               stderr);
}

void resolve_layout_inner(model::Model& model) {
    using namespace pass_detail;
    PassState pass;
    pass.verify = layout_verify_enabled();
    pass.quiet = model.resolved_epoch && *model.resolved_epoch == model.layout_epoch;
    if (pass.quiet && !pass.verify) return;
    // A quiet frame that runs only for the check is no gate walk.
    if (!pass.quiet) model.layout_counters.gate_walks += 1;
    const bool prof = layout_prof_enabled();
    PreambleProf preamble(prof);

    // Runs before the ledger is taken, so any node it touches is handled in this pass.
    tooltip::layout_tooltips(model);
    preamble.record(0, preamble.lap());
    // Has to be taken before the rounds overwrite the rectangles, or no size change could be seen.
    const SizeWatchSnapshot snapshot = layout::snapshot_rects(model.frame_rects, model.size_changed_frames);
    preamble.record(1, preamble.lap());

    std::optional<std::vector<ids::ScriptId>> ledger = std::move(model.touched_ids);
    // Moving from an optional leaves it holding an emptied vector, which would look like a ledger
    // with nothing touched. The reset makes it absent, so a pass that ends without converging is
    // followed by a full derivation.
    model.touched_ids.reset();
    if (ledger) {
        pass.incremental = true;
        seed_incremental(model, pass, *ledger);
        preamble.record(8, preamble.lap());
        preamble.incremental = true;
    } else {
        derive_layout_graph(model, pass, preamble);
    }
    LayoutScope& scope = model.layout_scope;
    preamble.report(pass.nothing_to_do, scope.frame_rows.size(), scope.region_rows.size());

    // Reached only under verify, since a quiet pass has returned otherwise. The epoch claimed that
    // no input changed, yet the full fingerprint differs.
    if (pass.verify && pass.quiet && !pass.incremental && !pass.nothing_to_do) {
        stop_layout_program(
            "QUARNEL_LAYOUT_VERIFY: the layout epoch judged this frame quiet but the input fingerprint moved \u2014 a "
            "layout write path is missing its touch_layout()");
    }

    if (pass.nothing_to_do) {
        if (!pass.verify) {
            // Reads the epoch as it is now, not as it was at the gate, so changes made by the
            // tooltip step count as resolved too. The empty ledger lets the next pass run
            // incrementally.
            model.resolved_epoch = model.layout_epoch;
            model.touched_ids.emplace();
            return;
        }
        pass.frame_copy = model.frame_rects;
        pass.region_copy = model.region_rects;
        // Under verify the skipped pass is solved anyway, and its result must equal the copies
        // just taken. It is not counted as a resolve.
        pass.forced = true;
        model.layout_fingerprint.reset();
        model.resolved_epoch.reset();
    } else {
        // Cleared before solving, so a pass that stops at the round limit leaves nothing behind
        // that calls its rectangles resolved.
        model.layout_fingerprint.reset();
        model.resolved_epoch.reset();
        model.layout_counters.resolves += 1;
    }

    const Classified lists = classify_scope(model, pass);
    const bool converged = run_rounds(model, lists, pass.full_scope, prof);

    if (!converged) {
        // The hashes no longer describe the stored rectangles, so they are dropped. Sizes are
        // still reported, because the rounds did store new rectangles.
        scope.reset();
        queue_size_changes(snapshot, model.frame_rects, model.frame_ids, model.pending_size_changes);
        return;
    }

    if (pass.forced && (!same_rect_maps(pass.frame_copy, model.frame_rects) ||
                        !same_rect_maps(pass.region_copy, model.region_rects))) {
        stop_layout_program(fmt::format(
            "QUARNEL_LAYOUT_VERIFY: the change gate skipped a resolve that would have MOVED something \u2014 the "
            "fingerprint's read set is incomplete. frames {} -> {} changed, regions {} -> {} changed",
            pass.frame_copy.size(), model.frame_rects.size(), pass.region_copy.size(), model.region_rects.size()));
    }

    if (pass.incremental) {
        // An incremental pass computes no whole-input fingerprint, and the old one no longer
        // matches the inputs. The next full derivation therefore cannot be skipped.
        model.layout_fingerprint.reset();
        for (const auto& [node, hash] : scope.changed) {
            // Ids beyond the array are filled up with 0, the value for never hashed.
            if (node >= scope.previous_hashes.size()) scope.previous_hashes.resize(size_t(node) + 1, 0);
            scope.previous_hashes[node] = hash;
        }
        scope.changed.clear();
    } else {
        model.layout_fingerprint = pass.fingerprint;
        // The swap makes this pass's hashes the ones to compare with next time, without copying
        // them.
        std::swap(scope.current_hashes, scope.previous_hashes);
        scope.live_node_count = pass.live_nodes;
        scope.last_screen = model.screen;
    }
    model.touched_ids.emplace();
    // Asks resolve_layout to repeat this pass as a full derivation and compare the two.
    scope.rederive_requested = pass.incremental && pass.verify;
    model.resolved_epoch = model.layout_epoch;
    queue_size_changes(snapshot, model.frame_rects, model.frame_ids, model.pending_size_changes);
}

// The entry point that adds the check of incremental passes. Unless the inner pass asked for a
// second derivation, which takes verify and a converged incremental pass, it does nothing more.
void resolve_layout(model::Model& model) {
    using namespace pass_detail;
    resolve_layout_inner(model);
    LayoutScope& scope = model.layout_scope;
    if (!scope.rederive_requested) return;
    // Cleared before the second run, so one request leads to one repeat.
    scope.rederive_requested = false;
    const auto frame_copy = model.frame_rects;
    const auto region_copy = model.region_rects;
    const model::LayoutCounters counters = model.layout_counters;
    const size_t size_changes = model.pending_size_changes.size();
    const size_t warnings = model.warnings.size();

    // With ledger, fingerprint and epoch all gone, the inner pass can neither stop early nor run
    // incrementally.
    model.touched_ids.reset();
    model.layout_fingerprint.reset();
    model.resolved_epoch.reset();
    scope.reset();
    resolve_layout_inner(model);

    // Cuts off the entries the repeat appended, so listeners see each size change once. The min
    // keeps resize from growing the list with made-up entries.
    model.pending_size_changes.resize(std::min(size_changes, model.pending_size_changes.size()));
    model.warnings.resize(std::min(warnings, model.warnings.size()));
    // Restores the counters, so their figures leave out the repeat.
    model.layout_counters = counters;
    if (!same_rect_maps(frame_copy, model.frame_rects) || !same_rect_maps(region_copy, model.region_rects)) {
        stop_layout_program(fmt::format(
            "QUARNEL_LAYOUT_VERIFY: an INCREMENTAL layout pass disagreed with a full derivation of the same frame "
            "\u2014 a write site named the wrong node, named one while changing an anchor's target, or moved layout "
            "inputs without naming any. frames {} -> {}, regions {} -> {}",
            frame_copy.size(), model.frame_rects.size(), region_copy.size(), model.region_rects.size()));
    }
}

}  // namespace quarnel_ui::script::layout_pass
