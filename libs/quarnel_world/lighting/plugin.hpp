// The lighting plug-in: the time-of-day resources and systems, the shared light buffer's record
// and point lights, and the probe table with its extraction and incremental upload.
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
