// The zone module's part of the sound plug-in's assembly: the area sound tables' start-up load.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::sound::zone {

// Startup: load_area_sounds after AssetSet.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::zone
