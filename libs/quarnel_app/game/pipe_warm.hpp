// The render pipeline warm-up: behind the loading cover of the first world entry it shows a
// catalogue of hidden rigs a slice per frame, so that every pipeline variant the world and the
// interface will need is compiled before the player sees anything, and holds the cover (WarmPass
// .released false) until the render world's pipeline cache has settled or ten seconds passed.
//
// Files:
//   pipe_warm/watch       the shared counts of the pipeline cache and the first-sight reports
//   pipe_warm/pass        the pass itself: start, slices, completion, time-out, the lane arms,
//                         the view classes it warmed and the ones it never saw
//   pipe_warm/menagerie   the catalogue of rigs
// Chain, as the schedules run it:
//   Update      run_warm_pass (before WorldStage::Present), warm_ui_quad_lane (UiQuadAppend)
//   PostUpdate  warm_effect_lane (after begin_effect_frame)
//   Last        publish_cover, publish_compile_burst, record_warmed_views, census_view_classes
//   Render      watch_pipelines (Cleanup)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {
class App;
class Commands;
}  // namespace engine

namespace quarnel_app::pipe_warm {

// The part of a 3-D camera's configuration that selects model pipeline variants.
struct ViewClass {
    std::string_view projection = "Custom";  // "Perspective", "Orthographic" or "Custom"
    uint32_t samples = 4;
    bool hdr = false;
    bool operator==(const ViewClass&) const = default;
};
// "Perspective/samples=4/hdr".
std::string describe(const ViewClass& v);

struct WarmPass {
    std::vector<engine::Entity> cameras;  // the views whose classes count as warmed
    std::vector<ViewClass> warm_keys;     // the classes actually seen through them
    std::vector<engine::Entity> revealed;  // the rigs shown in the previous frame
    std::optional<float> started_at;       // real seconds; absent while the cover is down
    std::optional<engine::Handle<engine::Image>> placeholder;
    uint64_t drained = 0;
    float last_reveal_at = 0;
    uint32_t paced_frames = 0;
    // Finished, timed out, skipped, or the cover is down: the loading cover may drop.
    bool released = false;
    // Ran to completion once; later entries are never held again.
    bool done = false;
};

// Markers: a rig of the warm-up (despawned when it ends); a rig already revealed once; the warm
// portrait booth's camera (a rig that the slicer never hides or reveals).
struct WarmRig {};
struct Warmed {};
struct WarmBoothCam {};

// A view the warm-up spawns for itself: the camera and the render layers it sees.
struct WarmView {
    engine::Entity camera;
    engine::RenderLayers layers;
};

// The makers of the warm portrait booth and the warm model-tile camera, installed by the features
// that own those cameras. Without a maker that view is not warmed.
struct WarmViewMakers {
    std::function<WarmView(engine::World&)> booth;
    std::function<WarmView(engine::World&)> tile;
};

// The plug-in "quarnel_app::pipe_warm::plugin".
void plugin(engine::App& app);

}  // namespace quarnel_app::pipe_warm
