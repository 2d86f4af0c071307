/*
 * Decides what the world camera sees of the baked cells. cull_static_gx first despawns queued
 * entities and drops cells and draws whose WMO is gone; with a view it then runs the fade pass,
 * which moves faders between steady, feather and gone and rewrites item masks, and after it builds
 * the visible lists, nearest first. The fade pass works on grid cells and needs the fader index
 * lists that the bake fills. Masks are changed through writable(), so a record held elsewhere
 * stays as it was.
 */
#include "quarnel_world/static_gx/cull.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "quarnel_world/switches.hpp"

namespace quarnel_world::static_gx {

namespace {

bool census_on() {
    static const bool on = quarnel_world::switches::gx_census.present();
    return on;
}
bool fade_trace() {
    static const bool on = quarnel_world::switches::gx_fade_trace.present();
    return on;
}

// True when the fader's baked items must not be drawn: it has faded out, or its exiles have taken
// over. A feather that is not yet hidden still shows them.
bool masked(const GxFaderState& s) {
    if (std::holds_alternative<GxGone>(s)) return true;
    if (auto* f = std::get_if<GxFeather>(&s)) return f->hidden;
    return false;
}

glm::mat4 placed_at(glm::vec3 origin) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(origin, 1.0f);
    return m;
}

float sq_distance(const GxCullView& v, const GxCellDraw& d) {
    const glm::vec3 c = d.origin + d.bounds.center - v.position;
    return glm::dot(c, c);
}

// Squared distances are never negative, which the bit comparison relies on: a negative key would
// sort last. The integers also give NaN a fixed place, where a float comparison would break the
// ordering std::sort requires.
template <class T>
void sort_nearest(std::vector<std::pair<float, T>>& list, std::vector<T>& out) {
    // Non-negative floats order like their bit patterns.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return std::bit_cast<uint32_t>(a.first) < std::bit_cast<uint32_t>(b.first);
    });
    out.clear();
    for (auto& [d, t] : list) out.push_back(std::move(t));
}

}  // namespace

// With a fade from 40 to 50, distance 45 gives 0.5. A span that is zero, negative or NaN becomes a
// hard cut at fade_end, which avoids dividing by it.
float fader_alpha(const GxFader& f, float d) {
    if (f.radius > 7.0f) return 1.0f;
    const float span = f.fade_end - f.fade_start;
    if (!(span > 0)) return d < f.fade_end ? 1.0f : 0.0f;
    return std::clamp((f.fade_end - d) / span, 0.0f, 1.0f);
}

// Compares the nearest and farthest points of the fader box with the cell's fade limits, so no
// fader is visited. With a smallest fade start of 40 and a largest fade end of 50, the cell is
// steady when the far corner is closer than 39, gone when the near point is beyond 51, and feather
// otherwise.
FadeClass cell_class(const GxCell& cell, glm::vec2 c) {
    if (!cell.fader_box) return FadeClass::Steady;
    const glm::vec4 b = *cell.fader_box;
    const glm::vec2 lo{b.x, b.y}, hi{b.z, b.w};
    const glm::vec2 far_corner{std::abs(c.x - lo.x) > std::abs(c.x - hi.x) ? lo.x : hi.x,
                               std::abs(c.y - lo.y) > std::abs(c.y - hi.y) ? lo.y : hi.y};
    const float far = glm::length(c - far_corner);
    const float near = glm::length(c - glm::clamp(c, lo, hi));
    if (cell.fade_start_min - 1.0f > far) return FadeClass::Steady;
    if (near > cell.fade_end_max + 1.0f) return FadeClass::Gone;
    return FadeClass::Feather;
}

// With a fade from 40 to 50, a steady fader leaves that state beyond 40, but a feather returns to
// it only at 39 or less; a feather is gone from 51 on, and a gone fader comes back below 50. The
// gaps stop a camera hovering at a limit from respawning exiles over and over. A large jump can
// skip feather altogether.
FadeClass next_class(const GxFader& f, FadeClass now, float d) {
    const bool big = f.radius > 7.0f;
    switch (now) {
        case FadeClass::Steady:
            if (big || fader_alpha(f, d) >= 1.0f) return FadeClass::Steady;
            return fader_alpha(f, d) > 0.0f ? FadeClass::Feather : FadeClass::Gone;
        case FadeClass::Feather:
            if (big || fader_alpha(f, d + 1.0f) >= 1.0f) return FadeClass::Steady;
            if (fader_alpha(f, d - 1.0f) <= 0.0f) return FadeClass::Gone;
            return FadeClass::Feather;
        case FadeClass::Gone:
            if (big || fader_alpha(f, d + 1.0f) >= 1.0f) return FadeClass::Steady;
            return fader_alpha(f, d) > 0.0f ? FadeClass::Feather : FadeClass::Gone;
    }
    return now;
}

bool sphere_passes(const GxCullView& v, glm::vec3 origin, const engine::Aabb& box) {
    const glm::vec3 c = origin + box.center;
    const float r = glm::length(box.half);
    if (glm::dot(c - v.position, v.forward) - r > v.far_clip) return false;
    for (size_t i = 0; i < 5; ++i) {  // sides and near; the far plane is the view distance's
        const glm::vec4 p = v.frustum.planes[i];
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
}

bool window_passes(const GxCullView& v, glm::vec3 origin, const engine::Aabb& box) {
    return v.gate.open() || v.gate.admits(placed_at(origin), box);
}

// Copies only while the draw is shared, so the other holder keeps an unchanged record and an
// unshared one is edited in place. Use the returned reference: the pointer may now name a new
// object.
GxCellDraw& writable(SharedDraw& draw) {
    if (draw.use_count() > 1) draw = std::make_shared<GxCellDraw>(*draw);
    return *draw;
}

namespace {

void fade_pass(StaticGx& gx, const GxCullView& v, const GxCullToggles& t, const GxCullWorld& w) {
    const glm::vec2 cam{v.position.x, v.position.z};
    for (auto& [key, cell] : gx.cells) {
        if (!cell.fader_box) continue;
        const FadeClass klass = cell_class(cell, cam);
        if (uint8_t(klass) == cell.last_class && !cell.reevaluate) continue;
        auto draw = gx.grid_draws.find(key);
        // An empty window list hides them too: it admits nothing, just as it leaves the cell's own
        // draw out of the visible list.
        bool start_visible = t.grid_props;
        if (start_visible && !v.gate.open() && draw != gx.grid_draws.end() &&
            !window_passes(v, draw->second->origin, draw->second->bounds))
            start_visible = false;
        bool hid = false, mask_changed = false, entered_from_steady = false;
        for (auto& [uid, f] : cell.faders) {
            // Exiles spawned on an earlier visit now take over, so the baked items are hidden and
            // the mask is rewritten below.
            if (auto* fe = std::get_if<GxFeather>(&f.state); fe && !fe->hidden) {
                fe->hidden = true;
                hid = true;
            }
            const float d = glm::length(glm::vec2(f.centre.x, f.centre.z) - cam);
            const FadeClass was = class_of(f.state);
            const FadeClass next = next_class(f, was, d);
            if (next == was) continue;
            const bool was_masked = masked(f.state);
            // The exile handles live in the state that is about to be replaced, so they are
            // despawned first; afterwards nothing here would refer to them.
            if (auto* fe = std::get_if<GxFeather>(&f.state))
                for (auto e : fe->exiles)
                    if (w.despawn) w.despawn(e);
            if (next == FadeClass::Steady) {
                ++gx.fade_events[1];
                f.state = GxSteady{};
            } else if (next == FadeClass::Gone) {
                ++gx.fade_events[2];
                f.state = GxGone{};
            } else {
                ++gx.fade_events[0];
                GxFeather fe;
                if (w.spawn_exiles) fe.exiles = w.spawn_exiles(f, std::min(fader_alpha(f, d), 1.0f), start_visible);
                // After Gone the baked items are masked already, so the feather starts hidden.
                // After Steady they stay drawn until a later visit to the cell sets hidden, which
                // covers the time before the exiles appear.
                fe.hidden = was == FadeClass::Gone;
                if (was == FadeClass::Steady) entered_from_steady = true;
                if (fade_trace()) {
                    std::string ents;
                    for (auto e : fe.exiles) ents += (ents.empty() ? "" : ",") + wmo_portal::entity_text(e);
                    fmt::print("GX_FADE_SPAWN uid={} ents=[{}]\n", f.uid, ents);
                }
                f.state = std::move(fe);
            }
            if (fade_trace())
                fmt::print("GX_FADE cell=({},{}) uid={} {}->{} d={:.1f} r={:.2f}\n", key.first, key.second, f.uid,
                           fade_class_name(was), fade_class_name(next), d, f.radius);
            if (was_masked != masked(f.state)) mask_changed = true;
        }
        const bool reevaluated = cell.reevaluate;
        cell.last_class = uint8_t(entered_from_steady ? FadeClass::Feather : klass);
        cell.reevaluate = false;
        // A cell may have faders before its first bake. States still advance then, and the
        // reevaluate flag set by the bake gets the mask written once a record exists.
        if (!(reevaluated || hid || mask_changed) || draw == gx.grid_draws.end()) continue;
        GxCellDraw& d = writable(draw->second);
        // Rebuilt from zero, so faders that are steady again lose their bits. Item 70 sits in word
        // 1, bit 6.
        std::fill(d.item_mask.begin(), d.item_mask.end(), 0);
        for (const auto& [uid, f] : cell.faders) {
            if (!masked(f.state)) continue;
            for (uint16_t i : f.item_indices)
                if (size_t(i) / 64 < d.item_mask.size()) d.item_mask[i / 64] |= uint64_t(1) << (i % 64);
        }
        ++d.mask_version;
    }
}

void visible_lists(StaticGx& gx, const GxCullView& v, const GxCullToggles& t, const GxCullWorld& w) {
    if (t.grid_props) {
        std::vector<std::pair<float, GxDoodadVis>> list;
        for (const auto& [key, d] : gx.grid_draws)
            if (sphere_passes(v, d->origin, d->bounds) && window_passes(v, d->origin, d->bounds))
                list.push_back({sq_distance(v, *d), GxGridVis{key}});
        for (const auto& [e, d] : gx.prop_draws) {
            const WmoPortalInstance* inst = w.portal ? w.portal(e) : nullptr;
            if (!inst) continue;
            const size_t sets = d->referrer_sets.size();
            GxPropVis vis{e, std::vector<uint8_t>(sets, 0), std::vector<uint8_t>(sets, 0)};
            bool any = false;
            for (const auto& [g, box] : d->groups) {
                if (g >= sets) continue;
                const auto& set = *d->referrer_sets[g];
                // A group that no WMO group refers to passes the portal test, and below the window
                // test as well.
                bool drawn = !t.portal_cull || set.empty();
                // No early exit once drawn is true: a later WMO group may still set the fog flag.
                // A WMO group past the end of the visibility list counts as visible.
                for (uint16_t wg : set) {
                    if (wg < inst->interior_fog.size() && inst->interior_fog[wg]) vis.interior_fog[g] = 1;
                    if (wg >= inst->visible.size() || inst->visible[wg]) drawn = true;
                }
                if (!drawn || !sphere_passes(v, d->origin, box)) continue;
                // From inside this WMO its props skip the window test; the WMO's own groups do the
                // same further down.
                if (v.inside_wmo == e || set.empty() || window_passes(v, d->origin, box)) {
                    vis.visible_groups[g] = 1;
                    any = true;
                }
            }
            if (any) list.push_back({sq_distance(v, *d), std::move(vis)});
        }
        sort_nearest(list, gx.doodad_vis);
    }
    if (t.wmos) {
        std::vector<std::pair<float, std::pair<engine::Entity, GxSel>>> list;
        for (const auto& [e, d] : gx.wmo_draws) {
            const WmoPortalInstance* inst = w.portal ? w.portal(e) : nullptr;
            if (!inst) continue;
            // Sized by the highest group number, not the group count: groups 2 and 5 need six
            // entries. With no groups one entry remains.
            size_t len = 1;
            for (const auto& [g, box] : d->groups) len = std::max(len, size_t(g) + 1);
            GxSel sel{std::vector<uint8_t>(len, 0), std::vector<uint8_t>(len, 0)};
            bool any = false;
            for (const auto& [g, box] : d->groups) {
                sel.interior_fog[g] = g < inst->interior_fog.size() && inst->interior_fog[g];
                const bool candidate = !t.portal_cull || g >= inst->visible.size() || inst->visible[g];
                if (!candidate || !sphere_passes(v, d->origin, box)) continue;
                if (v.inside_wmo == e || window_passes(v, d->origin, box)) {
                    sel.visible_groups[g] = 1;
                    any = true;
                }
            }
            if (any) list.push_back({sq_distance(v, *d), {e, std::move(sel)}});
        }
        sort_nearest(list, gx.wmo_sels);
    }
}

// Without a portal callback no owner can be confirmed, so the whole map is emptied.
template <class Map>
void drop_gone(Map& m, const GxCullWorld& w) {
    std::erase_if(m, [&](const auto& kv) { return !w.portal || !w.portal(kv.first); });
}

}  // namespace

void cull_static_gx(StaticGx& gx, const GxCullView* view, const GxCullToggles& t, const GxCullWorld& w) {
    auto guard = gx_perf_guard(1);
    for (auto e : gx.despawn)
        if (w.despawn) w.despawn(e);
    gx.despawn.clear();
    drop_gone(gx.wmo_cells, w);
    drop_gone(gx.prop_cells, w);
    drop_gone(gx.wmo_draws, w);
    drop_gone(gx.prop_draws, w);
    // Cleared even without a view, so a missing camera shows nothing instead of the last frame's
    // lists.
    gx.doodad_vis.clear();
    gx.wmo_sels.clear();
    if (view) {
        fade_pass(gx, *view, t, w);
        visible_lists(gx, *view, t, w);
    }
    print_periodic_lines(gx, census_on(), gx_perf_enabled());
}

void print_periodic_lines(const StaticGx& gx, bool census, bool perf) {
    // The frame counter advances in flush_static_gx, so the interval counts flushes, not calls to
    // this function.
    if (gx.frame % 64 != 0) return;
    // Standard output, where the world's other trace lines go, so that they interleave in order.
    if (census)
        if (auto line = census_line(gx)) fmt::print("{}\n", *line);
    if (perf) fmt::print("{}\n", take_perf_line());
}

// Prop and WMO items count only when their own group is visible; an item without a group adds
// nothing. Grid cells count all their items, including those a fade has masked.
std::optional<std::string> census_line(const StaticGx& gx) {
    size_t cells = 0, cell_items = 0, wmo_cells = 0, wmo_groups = 0, wmo_items = 0, prop_cells = 0, prop_items = 0;
    for (const auto& v : gx.doodad_vis) {
        if (auto* g = std::get_if<GxGridVis>(&v)) {
            ++cells;
            if (auto it = gx.grid_draws.find(g->key); it != gx.grid_draws.end()) cell_items += it->second->items.size();
        } else {
            const auto& p = std::get<GxPropVis>(v);
            ++prop_cells;
            if (auto it = gx.prop_draws.find(p.owner); it != gx.prop_draws.end())
                for (const auto& i : it->second->items)
                    prop_items += i.group && *i.group < p.visible_groups.size() && p.visible_groups[*i.group];
        }
    }
    for (const auto& [e, sel] : gx.wmo_sels) {
        ++wmo_cells;
        for (auto b : sel.visible_groups) wmo_groups += b;
        if (auto it = gx.wmo_draws.find(e); it != gx.wmo_draws.end())
            for (const auto& i : it->second->items)
                wmo_items += i.group && *i.group < sel.visible_groups.size() && sel.visible_groups[*i.group];
    }
    std::array<size_t, 3> states{};
    for (const auto& [k, c] : gx.cells)
        for (const auto& [u, f] : c.faders) ++states[size_t(class_of(f.state))];
    return fmt::format(
        "GX_CENSUS cells={}/{} cell_items={} wmo_regions={}/{} wmo_groups={} wmo_items={} prop_regions={}/{} "
        "prop_items={} faders={}s/{}x/{}g fade_events={}x/{}s/{}g",
        cells, gx.grid_draws.size(), cell_items, wmo_cells, gx.wmo_draws.size(), wmo_groups, wmo_items, prop_cells,
        gx.prop_draws.size(), prop_items, states[0], states[1], states[2], gx.fade_events[0], gx.fade_events[1],
        gx.fade_events[2]);
}

std::string take_perf_line() {
    std::array<double, 5> ms{};
    // exchange(0) reads and resets in one step, so time added by another thread falls into this
    // interval or the next and is not lost. A counter of 128,000,000 over 64 frames gives 2 ms per
    // frame.
    for (size_t i = 0; i < 5; ++i) ms[i] = double(GX_PERF[i].exchange(0)) / (64.0 * 1'000'000.0);
    return fmt::format("GX_PERF ms/frame flush={:.3f} cull={:.3f} publish={:.3f} prepare={:.3f} node={:.3f} arrays_mb={}",
                       ms[0], ms[1], ms[2], ms[3], ms[4], GX_VRAM.load() >> 20);
}

}  // namespace quarnel_world::static_gx
