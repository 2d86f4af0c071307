// The blob-shadow plug-in: a soft dark blob under every player and unit model.
//
// Files:
//   shadow   the shadow entities, their projection and cache key, and the systems
//   plugin   this plug-in
// Systems, in order: Startup setup_shadow_assets; Update sync_shadows then update_shadows (after
// WorldStage::Input); PostUpdate push_shadows (after begin_effect_frame).
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::blob_shadow {

struct BlobShadowPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::blob_shadow::BlobShadowPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::blob_shadow
