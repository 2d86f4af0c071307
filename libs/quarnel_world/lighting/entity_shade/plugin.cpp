/*
 * Registers the ground shade systems and prints an optional census of how many tagged parts carry
 * the doodad mark. The three systems run as one chain because the shade update consumes the dirty
 * roots that reclaim detection has just collected. The last shade bytes and the next census time
 * live in system locals and are handed to the plain functions by reference.
 */
#include "quarnel_world/lighting/entity_shade/plugin.hpp"

#include <charconv>
#include <deque>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/lighting/interior/plugin.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::lighting::entity_shade {

namespace {

std::optional<double> read_census() { return shade_census_every(quarnel_world::switches::shade_census.raw()); }
const engine::env::Once<std::optional<double>> kCensus(&read_census);

// Prints when the elapsed time reaches next_at, then sets the next due time from now rather than
// from the missed one: with a period of 5, a line at 12.3 s puts the next at 17.3 s, and a long
// stall yields one line, not several.
void census_shade_marks(engine::World& w, double& next_at) {
    const auto every = kCensus.get();
    const auto* clock = w.res<engine::FrameTime>();
    if (!every || !clock) return;
    const double now = clock->elapsed_secs_f64();
    if (now < next_at) return;
    next_at = now + *every;
    size_t total = 0, tagged = 0, marked = 0;
    // Counts marks across the whole world, so the total may exceed the marked count, which covers
    // just the parts found below shade roots.
    total = w.query<const DoodadDefLit&>().count();
    std::vector<engine::Entity> roots;
    for (auto [e, s] : w.query<engine::Entity, const GroundShade&>()) roots.push_back(e);
    for (auto root : roots) {
        std::deque<engine::Entity> open{root};
        // Breadth-first walk capped at the entity count, so a cycle in the hierarchy still ends.
        // The root itself is not counted.
        for (size_t visited = 0, limit = w.entity_count(); !open.empty() && visited < limit; ++visited) {
            const auto e = open.front();
            open.pop_front();
            if (e != root && w.has<engine::MeshTag>(e)) {
                ++tagged;
                if (w.has<DoodadDefLit>(e)) ++marked;
            }
            if (const auto* kids = w.get<engine::Children>(e))
                for (auto it = kids->begin(); it != kids->end(); ++it) open.push_back(*it);
        }
    }
    engine::log::info(engine::log::Target{"quarnel_world::entity_shade"},
                      "shade-census: DoodadDefLit total {} | tagged parts under a shade root {}, of which marked {}",
                      total, tagged, marked);
}

}  // namespace

// "2.5" gives 2.5 and "0" gives 0, which prints on every run. "5s", "-1", "nan" and an empty text
// give 5.
std::optional<double> shade_census_every(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    double v = 0;
    const auto* end = value->data() + value->size();
    auto [p, ec] = std::from_chars(value->data(), end, v);
    // The whole text must be consumed, and the negated comparison also turns away NaN.
    if (ec != std::errc{} || p != end || !(v >= 0)) return 5.0;
    return v;
}

namespace {

void update_ground_shade_system(engine::World& w, engine::Local<ShadeMemory> memory) { update_ground_shade(w, *memory); }
void census_shade_marks_system(engine::World& w, engine::Local<double> next_at) { census_shade_marks(w, *next_at); }

}  // namespace

void EntityShadePlugin::build(engine::App& app) {
    using namespace engine;
    // Reclaim detection takes this resource mutably, so it is created before the systems are
    // added.
    app.init_resource<ShadeDirtyRoots>();
    app.add_systems(Update, group(system<&detect_shade_reclaims>(),
                                  system<&update_ground_shade_system>("update_ground_shade"),
                                  system<&census_shade_marks_system>("census_shade_marks"))
                                .chain()
                                .after(interior::InteriorClassifySet));
}

}  // namespace quarnel_world::lighting::entity_shade
