/*
 * Builds the census text on a timer by walking the RigSkin components and combining their tallies
 * with the palette's own counters. The caller owns the next due time and passes it back in on each
 * call, while the period comes from a switch that is read once. Apart from that due time, the only
 * state changed is the palette's refusal counter.
 */
#include "quarnel_world/rig_census.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/world_unit.hpp"

namespace quarnel_world::rig_palette {

// A null pointer means off and unparsable text means 5: "2.5" gives 2.5, "on" gives 5.
std::optional<float> parse_census_period(const char* v) {
    if (!v) return std::nullopt;
    return quarnel_bytes::decimal_float<float>(v).value_or(5.0f);
}

namespace {

// A value that is not valid text turns the census off, as an unset one does.
std::optional<float> read_census_period() {
    const auto v = quarnel_world::switches::rig_census.var();
    return parse_census_period(v ? v->c_str() : nullptr);
}

const engine::env::Once<std::optional<float>> kCensusEvery(&read_census_period);

}  // namespace

std::optional<float> rig_census_every() { return kCensusEvery.get(); }

std::optional<std::string> census_rig_palettes(engine::World& w, float now, float& next, std::optional<float> period) {
    if (!period || now < next) return std::nullopt;
    // Counted from now, not from the old due time, so a late call causes no burst: at 12.3 with a
    // period of 5 the next line is due at 17.3.
    next = now + *period;
    auto* pal = w.res_mut_untracked<RigPalettes>();
    if (!pal) return std::nullopt;
    struct Class {
        uint64_t rigs = 0, bones = 0;
    } doodad, parked, unit, other;
    std::array<uint64_t, 6> hist{};
    for (auto [skin, host, world_unit] :
         w.query<const RigSkin&, engine::Opt<const doodad_anim::DoodadAnimHost>, engine::Opt<const world_unit::WorldUnit>>()) {
        // An animated doodad host takes precedence over WorldUnit, and its awake flag picks
        // between the first two classes.
        Class& c = host ? (host->awake ? doodad : parked) : world_unit ? unit : other;
        ++c.rigs;
        c.bones += skin.bones;
        const uint32_t b = skin.bones;
        // Each bin includes its upper bound: 8 bones fall in bin 2, 9 in bin 3.
        ++hist[b <= 2 ? 0 : b <= 4 ? 1 : b <= 8 ? 2 : b <= 16 ? 3 : b <= 32 ? 4 : 5];
    }
    const auto* table = w.res<lighting::prop_probes::PropProbes>();
    const std::pair<uint64_t, uint64_t> probes = table ? std::pair<uint64_t, uint64_t>{table->live(), table->peak}
                                                       : std::pair<uint64_t, uint64_t>{0, 0};
    std::string line = fmt::format(
        "[rig-census] slots={}/{} bones={}/{} peak={}/{} | doodad={}({}) parked={}({}) unit={}({}) other={}({}) | "
        "bones/slot ≤2:{} 3-4:{} 5-8:{} 9-16:{} 17-32:{} 33+:{} | denied +{} | probes {}/{} of {}",
        pal->live_slots(), kSlots - 1, pal->live_bones, kBones, pal->peak_slots, pal->peak_bones, doodad.rigs,
        doodad.bones, parked.rigs, parked.bones, unit.rigs, unit.bones, other.rigs, other.bones, hist[0], hist[1],
        hist[2], hist[3], hist[4], hist[5], pal->denied, probes.first, probes.second, 8192);
    // Each line reports only the refusals since the previous one.
    pal->denied = 0;
    return line;
}

}  // namespace quarnel_world::rig_palette
