/*
 * Keeps the main-world store of static geometry, sorted into cells by WMO instance, by prop owner
 * or by grid position. StaticGx::divert takes a candidate into a cell or declines it, and
 * release_owner removes what a tile brought in. Both mark changed cells dirty with the current
 * frame, and entities held by removed faders are handed to the despawn list. The rest reads the
 * switches that turn lanes off, times the pass and counts what is drawn.
 */
#include "quarnel_world/static_gx/store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quarnel_world/switches.hpp"

namespace quarnel_world::static_gx {

// An unset value is not zero, and neither is \"00\" or \"false\": just the exact text \"0\" turns
// a lane off.
bool is_zero(const std::optional<std::string>& value) { return value && *value == "0"; }

bool enabled() {
    // A function-local static reads the switch on the first call, so a change made while running
    // has no effect; the other cached switches below work the same way.
    static const bool on = !is_zero(quarnel_world::switches::static_gx.var());
    return on;
}
bool wmo_lane_disabled() {
    static const bool off = is_zero(quarnel_world::switches::static_gx_wmo.var());
    return off;
}
bool prop_lane_disabled() {
    static const bool off = is_zero(quarnel_world::switches::static_gx_prop.var());
    return off;
}
bool fade_lane_disabled() {
    static const bool off = is_zero(quarnel_world::switches::static_gx_fade.var());
    return off;
}
bool wmo_bias_disabled() { return model_mat::wmo_bias_off(); }
bool gx_perf_enabled() {
    static const bool on = quarnel_world::switches::gx_perf.present();
    return on;
}

uint64_t saturating_nanos(std::chrono::nanoseconds elapsed) {
    const auto n = elapsed.count();
    // A negative duration becomes 0, as the cast to unsigned would turn it into a huge count.
    return n <= 0 ? 0 : uint64_t(n);
}

GxPerfGuard::GxPerfGuard(size_t slot, bool timing) : slot_(slot) {
    // With timing off the start stays empty, and the destructor then adds nothing.
    if (timing) start_ = std::chrono::steady_clock::now();
}
GxPerfGuard::~GxPerfGuard() {
    if (!start_ || slot_ >= GX_PERF.size()) return;
    // Relaxed order is enough for a running sum that no other data is published through.
    GX_PERF[slot_].fetch_add(saturating_nanos(std::chrono::steady_clock::now() - *start_), std::memory_order_relaxed);
}
GxPerfGuard gx_perf_guard(size_t slot) { return GxPerfGuard(slot, gx_perf_enabled()); }

GxLanes GxLanes::from_env() {
    return {wmo_lane_disabled(), prop_lane_disabled(), wmo_bias_disabled(), model_mat::alphatest_disabled()};
}

const char* fade_class_name(FadeClass c) {
    switch (c) {
        case FadeClass::Steady: return "Steady";
        case FadeClass::Feather: return "Feather";
        case FadeClass::Gone: return "Gone";
    }
    return "?";
}

// Relies on the state variant listing its alternatives in the order of FadeClass's values;
// reordering one without the other mislabels states.
FadeClass class_of(const GxFaderState& s) { return FadeClass(uint8_t(s.index())); }

// Gives start and end distances that widen with the radius: 2 yields 102 and 127, 5 yields 155 and
// 205. Above 7, or for a NaN radius, which fails every comparison, the object does not fade.
std::pair<float, float> fade_band(float r) {
    if (r <= 0.5f) return {r + 40.0f, r + 50.0f};
    if (r <= 2.5f) return {r + 100.0f, r + 125.0f};
    if (r <= 7.0f) return {r + 150.0f, r + 200.0f};
    return {kNeverFades, kNeverFades};
}

namespace {

int32_t cell_coord(float v) {
    // Floor and not truncation, so that a position just below zero lands in cell -1 instead of
    // sharing cell 0. The limits below are tested first because casting an out-of-range double to
    // an integer is undefined.
    const double q = std::floor(double(v) / double(kGridCell));
    if (std::isnan(q)) return 0;
    if (q >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (q <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(q);
}

void touch(GxCell& cell, uint32_t frame) {
    // dirty_since keeps the first change since the cell was last clean, while last_change follows
    // the newest: changes in frames 10 and 12 leave 10 and 12.
    if (!cell.dirty) cell.dirty_since = frame;
    cell.dirty = true;
    cell.last_change = frame;
}

void take_exiles(GxFader& f, std::vector<engine::Entity>& despawn) {
    if (auto* feather = std::get_if<GxFeather>(&f.state)) {
        // Only a feathering fader holds exiles. They move to the despawn list and are cleared
        // here, so a second call cannot queue them twice.
        despawn.insert(despawn.end(), feather->exiles.begin(), feather->exiles.end());
        feather->exiles.clear();
    }
}

}  // namespace

CellKey grid_key(glm::vec3 t) { return {cell_coord(t.x), cell_coord(t.z)}; }

// Returns true once the candidate is stored as an item and false when it is declined. Both limits,
// on items and on regions, are tested before any fader or item is added, so a declined candidate
// leaves no half-made entry.
bool StaticGx::divert(GxCandidate c) {
    if (c.env_map) {
        ++declines[0];
        return false;
    }
    if (c.no_depth_test || c.no_depth_write) {
        ++declines[1];
        return false;
    }
    if (c.wmo && lanes.wmo_off) return false;
    if (c.prop && lanes.prop_off) return false;
    bool shade_lit = false, matte = false;
    if (!c.wmo) {
        switch (c.shade) {
            case ShadeSel::Lit: shade_lit = true; break;
            case ShadeSel::Matte: matte = true; break;
            case ShadeSel::Shaded: break;
            case ShadeSel::Rig: ++declines[2]; return false;
        }
    }
    if (!c.geometry || !c.world_object) return false;

    GxCell* cell = nullptr;
    // A WMO part without an instance falls through to the prop test and then to the grid cell of
    // its position.
    if (c.wmo && c.wmo->instance) {
        cell = &wmo_cells[*c.wmo->instance];
    } else if (c.prop) {
        cell = &prop_cells[c.prop->owner];
    } else {
        cell = &cells[grid_key(c.transform.translation)];
    }
    // A full cell declines: the item index would wrap onto another item's record in the 16-bit
    // vertex word, which the mask and the item table both read.
    if (cell->items.size() >= kMaxCellItems) return false;

    std::optional<GxPropFacts> prop;
    if (c.prop) {
        static const std::vector<uint16_t> kNone;
        const auto& mine = c.prop->referrers;
        const std::vector<uint16_t>& want = mine ? *mine : kNone;
        // Props with equal referrer lists share one region. The hash only narrows the search; the
        // full comparison below keeps two lists that collide apart. A missing list counts as an
        // empty one.
        uint64_t h = 1469598103934665603ull;
        for (uint16_t v : want) h = (h ^ v) * 1099511628211ull;
        h ^= want.size();
        std::optional<size_t> found;
        for (auto [it, end] = cell->referrer_index.equal_range(h); it != end && !found; ++it)
            if (*cell->referrer_sets[it->second] == want) found = it->second;
        // A new region takes the next index: with three sets stored, an unseen list becomes region
        // 3.
        size_t region = found.value_or(cell->referrer_sets.size());
        if (!found) {
            if (cell->referrer_sets.size() >= kMaxRegions) return false;  // a new region would not fit 16 bits
            cell->referrer_sets.push_back(mine ? mine : std::make_shared<const std::vector<uint16_t>>());
            cell->referrer_index.emplace(h, uint16_t(region));
        }
        prop = GxPropFacts{c.prop->interior, c.prop->probe_slot, uint16_t(region)};
    }

    std::optional<GxWmoFacts> wmo;
    if (c.wmo) {
        GxWmoFacts w;
        w.group = c.wmo->group;
        w.batch_order = lanes.wmo_bias_off ? 0 : c.wmo->batch_order;
        // Interior sections 0, 1 and 2 become classes 2, 1 and 0; any other section, and every
        // exterior part, gets 0.
        w.batch_class = (c.wmo->interior && c.wmo->section != 255 && c.wmo->section <= 2) ? uint8_t(2 - c.wmo->section) : 0;
        w.sidn = c.wmo->sidn.value_or(std::array<uint8_t, 3>{0, 0, 0});
        w.interior = c.wmo->interior;
        w.window = c.wmo->window;
        wmo = w;
    }

    std::optional<uint32_t> fader_uid;
    if (c.fade_seed) {
        const uint32_t uid = c.world_object->uid;
        // One fader per uid in the cell: the first batch fills in the shared facts, later batches
        // of the same object only add themselves to its list.
        auto [it, fresh] = cell->faders.try_emplace(uid);
        GxFader& f = it->second;
        if (fresh) {
            f.uid = uid;
            f.transform = c.transform;
            f.owner = c.owner;
            f.world_object = c.world_object;
            f.radius = c.fade_seed->radius;
            f.local_centre = c.fade_seed->local_centre;
            // Local centre to world space: scaled, then rotated, then translated.
            f.centre = c.transform.translation + c.transform.rotation * (c.transform.scale * f.local_centre);
            std::tie(f.fade_start, f.fade_end) = fade_band(f.radius);
        }
        f.batches.push_back({c.fade_seed->mesh, c.fade_seed->box, c.fade_seed->resting, c.fade_seed->fade_twin,
                             c.geometry, c.blend});
        if (fresh) {
            // The box lies in the ground plane, with the smallest x and z in its x and y, and the
            // largest in its z and w.
            const glm::vec2 p{f.centre.x, f.centre.z};
            if (cell->fader_box)
                *cell->fader_box = {std::min(cell->fader_box->x, p.x), std::min(cell->fader_box->y, p.y),
                                    std::max(cell->fader_box->z, p.x), std::max(cell->fader_box->w, p.y)};
            else
                cell->fader_box = glm::vec4{p, p};
            // The new fader is already in the map, so a size of 1 means it is the first and its
            // band replaces whatever the cell held before.
            if (cell->faders.size() == 1) {
                cell->fade_start_min = f.fade_start;
                cell->fade_end_max = f.fade_end;
            } else {
                cell->fade_start_min = std::min(cell->fade_start_min, f.fade_start);
                cell->fade_end_max = std::max(cell->fade_end_max, f.fade_end);
            }
            cell->last_class = 2;
        }
        fader_uid = uid;
    }

    GxItem item;
    item.part_box = c.part_box;
    item.transform = c.transform;
    item.fader_uid = fader_uid;
    // The id has to be read before the next line moves the handle away.
    if (c.texture_handle) item.texture = c.texture_handle->id();
    item.texture_handle = std::move(c.texture_handle);
    item.geometry = c.geometry;
    item.world_object = c.world_object;
    item.owner = c.owner;
    item.prop = prop;
    item.wmo = wmo;
    item.cutout = c.blend == 1 && !lanes.alphatest_off;
    item.two_sided = c.two_sided;
    item.unlit = c.unlit;
    item.fog_off = c.fog_mode == 4;
    item.wrap_x = c.geometry->wrap_x;
    item.wrap_y = c.geometry->wrap_y;
    item.shade_lit = shade_lit;
    item.matte = matte;
    cell->items.push_back(std::move(item));
    touch(*cell, frame);
    ++accepted;
    return true;
}

void StaticGx::release_owner(int32_t tile_x, int32_t tile_y) {
    const CellKey tile{tile_x, tile_y};
    for (auto& [key, cell] : cells) {
        const size_t before = cell.items.size();
        // Items go by the tile that brought them in and not by the cell's own key, so every grid
        // cell is searched. WMO and prop cells are not visited.
        std::erase_if(cell.items, [&](const GxItem& i) { return i.owner == tile; });
        if (cell.items.size() != before) touch(cell, frame);
        const size_t faders_before = cell.faders.size();
        for (auto it = cell.faders.begin(); it != cell.faders.end();) {
            if (it->second.owner != tile) {
                ++it;
                continue;
            }
            // Must come before the erase, or the exiled entities would be lost with the fader and
            // never despawned.
            take_exiles(it->second, despawn);
            it = cell.faders.erase(it);
        }
        if (cell.faders.size() == faders_before) continue;
        // A box or band cannot be shrunk by subtraction, so all three are rebuilt from the faders
        // that remain. If none do, the box stays empty and the band keeps these start values.
        cell.fader_box.reset();
        cell.fade_start_min = kNeverFades;
        cell.fade_end_max = 0;
        for (const auto& [uid, f] : cell.faders) {
            const glm::vec2 p{f.centre.x, f.centre.z};
            cell.fader_box = cell.fader_box ? glm::vec4{std::min(cell.fader_box->x, p.x), std::min(cell.fader_box->y, p.y),
                                                        std::max(cell.fader_box->z, p.x), std::max(cell.fader_box->w, p.y)}
                                            : glm::vec4{p, p};
            cell.fade_start_min = std::min(cell.fade_start_min, f.fade_start);
            cell.fade_end_max = std::max(cell.fade_end_max, f.fade_end);
        }
        cell.reevaluate = true;
        cell.last_class = 2;
    }
}

void StaticGx::clear() {
    // Exiles are collected before the cells are destroyed; the despawn list itself is kept, as it
    // now holds work still to be done.
    for (auto& [key, cell] : cells)
        for (auto& [uid, f] : cell.faders) take_exiles(f, despawn);
    cells.clear();
    wmo_cells.clear();
    prop_cells.clear();
    grid_draws.clear();
    wmo_draws.clear();
    prop_draws.clear();
    doodad_vis.clear();
    wmo_sels.clear();
    declines = {};
    census_logged = {};
    census_seen = {};
    census_changed_at = 0;
    census_logged_at = 0;
    accepted = 0;
}

size_t StaticGx::undrawn_regions() const {
    size_t n = 0;
    // Counts dirty cells that have items but no published record at all; a dirty cell that still
    // shows an older record is not counted.
    for (const auto& [k, c] : cells) n += c.dirty && !c.items.empty() && !grid_draws.contains(k);
    for (const auto& [k, c] : wmo_cells) n += c.dirty && !c.items.empty() && !wmo_draws.contains(k);
    for (const auto& [k, c] : prop_cells) n += c.dirty && !c.items.empty() && !prop_draws.contains(k);
    return n;
}

DrawCensus StaticGx::draw_census() const {
    DrawCensus d{doodad_vis.size(), wmo_sels.size(), 0};
    for (const auto& [e, sel] : wmo_sels)
        for (uint8_t b : sel.visible_groups) d.wmo_groups += b;
    return d;
}

}  // namespace quarnel_world::static_gx
