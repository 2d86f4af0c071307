// Which lights apply at a map position and how their sets blend; the single-light pick and the
// development dumps built on it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "quarnel_formats/light.hpp"
#include "quarnel_formats/light/blend.hpp"

namespace quarnel_formats::light {

namespace {

// Magma and slime have fixed sets; a set counts as present when its colour band 7 exists.
constexpr uint32_t kMagmaSet = 7;
constexpr uint32_t kSlimeSet = 6;

bool any_light_of(const std::vector<Light>& lights, uint32_t map) {
    return std::any_of(lights.begin(), lights.end(), [&](const Light& l) { return l.continent == map; });
}

// Searches by the ID column, not by position in the table, and gives null when no such row was
// loaded.
const Light* first_with_id_one(const std::vector<Light>& lights) {
    for (const Light& l : lights) {
        if (l.id == 1) return &l;
    }
    return nullptr;
}

}  // namespace

// Stops at the first match in table order, whereas pick_light keeps the last one. On a map with
// several global lights the blend and the single pick can therefore start from different lights.
const Light* LightCatalog::first_global(uint32_t map) const {
    for (const Light& l : lights) {
        if (l.continent == map && l.global) return &l;
    }
    return nullptr;
}

// The map's first global light; a map without any light falls back to the light with id 1.
const Light* LightCatalog::base_light(uint32_t map) const {
    if (const Light* g = first_global(map)) return g;
    // A map that has only local lights gets no base, so sample_blended starts from the neutral
    // atmosphere there and does not borrow the light with id 1.
    if (any_light_of(lights, map)) return nullptr;
    return first_with_id_one(lights);
}

Atmosphere LightCatalog::sample_blended(uint32_t map, Vec3 position, uint32_t time, bool storm, Submersion submersion,
                                        bool dead) const {
    // A fixed set replaces the whole result: position, storm and death play no part once it is
    // present. When it is missing, control falls through to the ordinary blend, where magma and
    // slime use the same slots as dry air.
    if (submersion == Submersion::Magma && sample_params_id(kMagmaSet, time)) return sample_param(kMagmaSet, time);
    if (submersion == Submersion::Slime && sample_params_id(kSlimeSet, time)) return sample_param(kSlimeSet, time);
    size_t slot = storm ? 2 : 0;
    // The underwater slot directly follows its dry one, so clear 0 becomes 1 and storm 2 becomes
    // 3. This relies on the order of kSlotLabels.
    if (submersion == Submersion::Water || submersion == Submersion::Ocean) slot += 1;
    // Comes last because death overrides both storm and water.
    if (dead) slot = 4;

    // Remains the base when the map has no base light or when that light has neither the wanted
    // set nor a clear one.
    Atmosphere result = Atmosphere::neutral();
    if (const Light* base = base_light(map)) {
        if (auto set = base->set_for_slot(slot)) result = sample_param(*set, time);
    }
    auto near = blend::local_lights(lights, map, position);
    blend::sort_blend_order(near);
    for (const auto& n : near) {
        auto set = n.light->set_for_slot(slot);
        if (!set) continue;
        // Each light covers what came before it, so the nearest must be mixed in last. With a far
        // light of weight 0.5 and a near one of 0.75, the near light makes up 0.75 of the result,
        // the far light 0.125 and the base 0.125. A weight of 1 hides all earlier layers.
        result = Atmosphere::lerp(result, sample_param(*set, time), blend::weight(*n.light, n.distance));
    }
    return result;
}

// Makes one pass over the lights, remembering the smallest sphere that holds the point, the map's
// global light and whether the map has any light at all. The returned pointer refers into lights
// and holds only until that vector changes.
const Light* LightCatalog::pick_light(uint32_t map, Vec3 p) const {
    const Light* candidate = nullptr;
    const Light* global = nullptr;
    bool any = false;
    for (const Light& l : lights) {
        if (l.continent != map) continue;
        any = true;
        if (l.global) {
            global = &l;  // the last global light of the map wins here
            continue;
        }
        const float dx = l.position[0] - p[0], dy = l.position[1] - p[1], dz = l.position[2] - p[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Comparing squares avoids a square root per light. The strict comparison of radii keeps
        // the earlier row when two spheres are equally large, and a NaN distance never matches.
        if (l.outer_radius * l.outer_radius >= d2 && (!candidate || l.outer_radius < candidate->outer_radius)) {
            candidate = &l;
        }
    }
    if (candidate) return candidate;
    if (global) return global;
    // The light with id 1 stands in only for a map without any rows. A map whose local spheres all
    // miss the point gives null, and callers must handle that.
    return any ? nullptr : first_with_id_one(lights);
}

Atmosphere LightCatalog::sample(uint32_t map, Vec3 position, uint32_t time, bool storm) const {
    const Light* pick = pick_light(map, position);
    if (!pick) return Atmosphere::neutral();
    // Only the two dry slots are used here, with set_for_slot going back to the clear set when a
    // light has no storm set.
    auto set = pick->set_for_slot(storm ? 2 : 0);
    return set ? sample_param(*set, time) : Atmosphere::neutral();
}

std::optional<std::string_view> LightCatalog::ghost_skybox(uint32_t map, Vec3 position) const {
    const Light* pick = pick_light(map, position);
    if (!pick) return std::nullopt;
    // Two lookups follow each other, from the death set to its skybox ID and from there to the
    // model path. A miss in either gives none.
    auto skybox = skybox_by_params.find(pick->params[4]);
    if (skybox == skybox_by_params.end()) return std::nullopt;
    auto path = skybox_paths.find(skybox->second);
    if (path == skybox_paths.end()) return std::nullopt;
    // The view points at the string held in skybox_paths, so it must not outlive the catalog or a
    // change to that entry.
    return std::string_view(path->second);
}

// ---- development dumps -----------------------------------------------------------------------

namespace {

int channel_byte(float v) {
    const float scaled = v * 255.0f;
    // Written as a negated test so that NaN also gives 0, since converting NaN to int is
    // undefined. Fractions are cut off, not rounded: 0.5 becomes 127.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

std::string color_text(const atmosphere::Rgb& c) {
    return fmt::format("[{:3} {:3} {:3}]", channel_byte(c[0]), channel_byte(c[1]), channel_byte(c[2]));
}

std::string ids_text(const std::array<uint32_t, kSlots>& ids) {
    return fmt::format("[{}, {}, {}, {}, {}]", ids[0], ids[1], ids[2], ids[3], ids[4]);
}

// Each form is padded to six characters to stay under the column heads of debug_slots_text. A dash
// means there is no light at all, and unset means the light has 0 in that slot.
std::string cell_text(const Light* light, size_t slot) {
    if (!light) return "     -";
    if (light->params[slot] == 0) return " unset";
    return fmt::format("{:>6}", light->params[slot]);
}

}  // namespace

std::string LightCatalog::debug_param_text(uint32_t p, uint32_t time) const {
    // Set 0 has no bands, and the id arithmetic below would wrap for it.
    if (p == 0) return "(LightParams ids are 1-based)\n";
    std::string out = fmt::format("LightParams {} @ time {} half-min — all int rows (sRGB 0..255):\n", p, time);
    for (uint32_t k = 0; k < 18; ++k) {
        std::optional<atmosphere::Rgb> c;
        // The id rule here and in the float loop repeats color_band_id and float_band_id, which
        // are local to another source file, so the two places must change together. Set 2 prints
        // colour rows 19 to 36.
        if (auto it = color_bands.find(18u * (p - 1u) + k + 1u); it != color_bands.end()) {
            c = tables::sample_color(it->second, time);
        }
        if (c) {
            out += fmt::format("  int[{:2}] = [{:3}, {:3}, {:3}]\n", k, channel_byte((*c)[0]), channel_byte((*c)[1]),
                               channel_byte((*c)[2]));
        } else {
            // Shown both when the row is missing and when it yields no sample. Keeping the
            // optional separates this from true black, which sample_param does not do.
            out += fmt::format("  int[{:2}] = (unset)\n", k);
        }
    }
    for (uint32_t k = 0; k < 6; ++k) {
        std::optional<float> v;
        if (auto it = float_bands.find(6u * (p - 1u) + k + 1u); it != float_bands.end()) {
            v = tables::sample_float(it->second, time);
        }
        out += v ? fmt::format("  float[{}] = {:.4f}\n", k, *v) : fmt::format("  float[{}] = (unset)\n", k);
    }
    return out;
}

std::string LightCatalog::debug_bands_text(uint32_t map, Vec3 position, uint32_t time) const {
    const Light* pick = pick_light(map, position);
    if (!pick) return "(no light covers this position)\n";
    // This dump covers the clear set alone, and id 0 is answered here with a message of its own
    // before debug_param_text would reject it.
    if (pick->params[0] == 0) return "(no clear LightParams)\n";
    return debug_param_text(pick->params[0], time);
}

std::string LightCatalog::debug_blend_text(uint32_t map, Vec3 position, uint32_t time) const {
    // Id 0 goes to the neutral atmosphere because sample_param needs an id of at least 1.
    auto clear_of = [&](uint32_t p) { return p == 0 ? Atmosphere::neutral() : sample_param(p, time); };
    std::string out = fmt::format(
        "Lights on map {} near [{:.0f} {:.0f} {:.0f}] (nearest 8) — dist | start->end | alpha | amb / sun:\n", map,
        position[0], position[1], position[2]);
    auto listed = blend::listed_lights(lights, map, position);
    blend::sort_listing(listed);
    // The cut to eight follows the sort, so the nearest ones are kept. Spheres that do not reach
    // the point are listed as well, with alpha 0.
    for (size_t i = 0; i < listed.size() && i < 8; ++i) {
        const auto& e = listed[i];
        const Atmosphere a = clear_of(e.light->params[0]);
        out += fmt::format("  d={:7.0f} | {:6.0f}->{:6.0f} | a={:.3f} | amb {} sun {}\n", e.distance,
                           e.light->inner_radius, e.light->outer_radius, e.weight, color_text(a.ambient),
                           color_text(a.diffuse));
    }
    if (!lights.empty()) {
        // Shows the global light that the blend starts from. A map that borrows the light with id
        // 1 as its base gets no such line.
        if (const Light* g = first_global(map); g && g->params[0] != 0) {
            const Atmosphere a = sample_param(g->params[0], time);
            out += fmt::format("  GLOBAL (0,0,0) base      | amb {} sun {}\n", color_text(a.ambient),
                               color_text(a.diffuse));
        }
    }
    const Light* pick = pick_light(map, position);
    const Atmosphere picked = pick ? clear_of(pick->params[0]) : Atmosphere::neutral();
    out += fmt::format("  => pick_light : amb {} sun {}\n", color_text(picked.ambient), color_text(picked.diffuse));
    // Clear, dry and alive selects slot 0, which makes this line comparable with the picked one
    // above, also taken from the clear set.
    const Atmosphere b = sample_blended(map, position, time, false, Submersion::Dry, false);
    out += fmt::format("  => blended    : amb {} sun {}\n", color_text(b.ambient), color_text(b.diffuse));
    out += fmt::format("  => water river: shallow {} a={:.2f}  deep {} a={:.2f}\n", color_text(b.river_shallow),
                       b.river_shallow_alpha, color_text(b.river_deep), b.river_deep_alpha);
    out += fmt::format("  => water ocean: shallow {} a={:.2f}  deep {} a={:.2f}\n", color_text(b.ocean_shallow),
                       b.ocean_shallow_alpha, color_text(b.ocean_deep), b.ocean_deep_alpha);
    return out;
}

std::string LightCatalog::debug_slots_text(uint32_t map, Vec3 position, uint32_t time) const {
    std::string out = fmt::format("Light slots on map {} at [{:.1f} {:.1f} {:.1f}], time {} half-min:\n", map,
                                  position[0], position[1], position[2], time);
    const Light* pick = pick_light(map, position);
    if (!pick) {
        out += "  picked sphere : (no light covers this position)\n";
    } else if (pick->global) {
        out += "  picked sphere : (none local — the continent global)\n";
    } else {
        out += fmt::format("  picked sphere : local, falloff {:.0f}->{:.0f} yd, params {}\n", pick->inner_radius,
                           pick->outer_radius, ids_text(pick->params));
    }
    // This is the first global light, as used for the blend, and not necessarily the one that
    // pick_light returned above.
    const Light* global = first_global(map);
    if (global) out += fmt::format("  continent glob: params {}\n", ids_text(global->params));
    out += fmt::format("  {:<17} {:>6} {:>6} {:>9} {:>6}  {:<15} {:<15} {:<15}\n", "slot", "picked", "global", "fog_end",
                       "frac", "fog_color", "ambient", "diffuse");
    for (size_t slot = 0; slot < kSlots; ++slot) {
        // Turns the slot index back into the flags that sample_blended maps to the same slot: 3
        // becomes storm plus water, hence 2 + 1. Water also stands for the ocean, as both share a
        // slot.
        const bool storm = slot == 2 || slot == 3;
        const Submersion sub = (slot == 1 || slot == 3) ? Submersion::Water : Submersion::Dry;
        const Atmosphere a = sample_blended(map, position, time, storm, sub, slot == 4);
        // The two id cells show the raw slot, while the sampled columns include the fallback to
        // the clear set and the blended spheres. A row can thus read unset and still show colours.
        out += fmt::format("  {:<17} {} {} {:>9.1f} {:>6.2f}  {:<15} {:<15} {:<15}\n", kSlotLabels[slot],
                           cell_text(pick, slot), cell_text(global, slot), a.fog_end, a.fog_frac,
                           color_text(a.fog_color), color_text(a.ambient), color_text(a.diffuse));
    }
    return out;
}

// The finished text is written with fputs, so a percent sign in it would not be taken as a format.
void LightCatalog::debug_param(uint32_t p, uint32_t time) const { std::fputs(debug_param_text(p, time).c_str(), stdout); }
void LightCatalog::debug_bands(uint32_t map, Vec3 position, uint32_t time) const {
    std::fputs(debug_bands_text(map, position, time).c_str(), stdout);
}
void LightCatalog::debug_blend(uint32_t map, Vec3 position, uint32_t time) const {
    std::fputs(debug_blend_text(map, position, time).c_str(), stdout);
}
void LightCatalog::debug_slots(uint32_t map, Vec3 position, uint32_t time) const {
    std::fputs(debug_slots_text(map, position, time).c_str(), stdout);
}

}  // namespace quarnel_formats::light
