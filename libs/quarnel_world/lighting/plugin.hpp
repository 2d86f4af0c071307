// The lighting plug-in: the time-of-day resources and systems, the shared light buffer's record
// and point lights, and the probe table with its extraction and incremental upload.
//
// Files:
//   plugin.hpp/.cpp               the plug-in, its sets, start-up and the shared light buffer's registration
//   time_of_day.hpp/.cpp          the frame's scene lighting from the Light tables, the storm set and fog crossfade
//   daynight.hpp/.cpp             the fixed day curves the tables do not carry (sun, moons, stars, dawn warp)
//   global_light.hpp/.cpp         the main world's copy of the light buffer's prefix and nearest point lights
//   prop_probes.hpp/.cpp          the interior probe table: shared slots, extraction and incremental upload
//   sh.hpp/.cpp                   light samples folded into the seven-row probe the shaders read
//   blob.hpp/.cpp                 a self-contained light record for off-world model scenes
//   interior/                     which law lights each root, its own plug-in (InteriorPlugin)
//   entity_shade/                 the ground shade of lit models, its own plug-in (EntityShadePlugin)
// Chain, as the schedules run it:
//   Startup     setup_lighting (after AssetSet)
//   Update      update_time_lighting → apply_sky_backdrop (LightingResolveSet, after WeatherTick, the
//               Net stage and SubmersionVerdict); LightingConsumeSet runs after LightingResolveSet
//   PostUpdate  build_light_data (after TransformPropagate), publish_prop_probes
//   Extract     extract_light
//   Render      upload_light, upload_prop_probes (PrepareResources)
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/weather/state.hpp"

namespace engine {
class World;
}

namespace quarnel_world::lighting {

using weather::WeatherTick;
// The set of the eye's liquid verdict; the lighting runs after it.
using liquid::SubmersionVerdict;

struct LightingPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::lighting::LightingPlugin"; }
    void build(engine::App& app) override;
    // Makes the shared light buffer once the render device exists (unless someone already did).
    void finish(engine::App& app) override;
};

// Loads the Light tables and inserts the first lighting (a start-up system; exposed for tests).
void setup_lighting(engine::World& world);

namespace global_light {
// Registers the record, the probe extract, build_light_data, publish_prop_probes, and in the render
// world the extraction and the two uploads.
void register_light_buffer(engine::App& app);
}  // namespace global_light

}  // namespace quarnel_world::lighting
