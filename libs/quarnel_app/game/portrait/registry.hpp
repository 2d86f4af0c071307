// Making the booths: the start-up set-up of the twenty booths and their images, the two booth
// light buffers, the hidden booth of the render warm-up pass, and the mapping from the interface's
// model frames to the booths that render them.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {

// The booth that renders an interface model frame: exact, case-sensitive match of the whole name.
[[nodiscard]] std::optional<std::string_view> model_pane_booth(std::string_view frame);

// A booth image: side × side RGBA with 16-bit floats, zero-filled, a texture, copy destination and
// render attachment, kept in both worlds.
[[nodiscard]] engine::Image booth_image(uint32_t side);

// Start-up: every booth of the table with its image, stage root and camera, its PortraitImages
// entry and its record, and the pre-game scene's two extra stage roots.
void setup_booths(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images,
                  engine::ResMut<PortraitImages> portraits, engine::ResMut<Booths> booths);

// The two booth light buffers on `device`, written once, as the light resource's rigs; and their
// entries in the rig-palette mirrors under "portrait" and "pane". A buffer that cannot be made is
// logged and left out (its booths then draw with the world light).
void make_booth_lights(engine::gpu::Device& device, light::BoothLight& light,
                       quarnel_world::rig_palette::RigPaletteMirrors& mirrors);

// The warm-up pass's booth: one camera on layer 22 rendering into a fresh portrait-sized image.
struct WarmBooth {
    engine::Entity camera;
    engine::RenderLayers layers;
};
WarmBooth spawn_warm_booth(engine::Commands& commands, engine::Assets<engine::Image>& images);

// The portrait test switch (QUARNEL_PORTRAIT_TEST set to a non-empty text): read into `cache` on
// the first call, the cached answer afterwards.
bool test_mode(std::optional<bool>& cache);

// The booth trace switch (QUARNEL_BOOTH_LOG present, any value), read once per process.
bool booth_log();

}  // namespace quarnel_app::portrait
