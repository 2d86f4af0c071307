// The text engine's place in the frame: `UiTextPlugin` makes the engine once the game data and the
// window exist and shares it as `UiFontAtlas` (and, behind the engine node interface's text backend,
// as `UiTextBackend`); every frame `publish_sheet` takes over the window's
// scale, rewinds a sheet that ran full, inserts the sheet's image asset at its first cell and hands
// the new cells' pixels to the render world, which writes each into the sheet texture as a small
// rectangle. Nothing here shapes or lays out text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/ellipsis_memo.hpp"
#include "quarnel_app/render2d/ui_text/engine.hpp"
#include "quarnel_app/render2d/ui_text/pack.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace engine::render {
struct RenderAssets;
struct RenderDevice;
}  // namespace engine::render

namespace quarnel_app::ui_text::engine::gpu {

// The engine and its lock, shared by every holder of a handle.
struct LockedEngine {
    explicit LockedEngine(TextEngine e) : engine(std::move(e)) {}
    std::mutex mutex;
    TextEngine engine;
};

// Exclusive access to the engine while it lives.
class EngineGuard {
public:
    explicit EngineGuard(LockedEngine& l) : lock_(l.mutex), engine_(&l.engine) {}
    TextEngine& operator*() const { return *engine_; }
    TextEngine* operator->() const { return engine_; }

private:
    std::unique_lock<std::mutex> lock_;
    TextEngine* engine_;
};

// Main world.
struct UiFontAtlas {
    std::shared_ptr<LockedEngine> engine;
    EllipsisMemo memo;
    uint64_t generation = 0;  // the engine's count of sheet resets as of the last publication

    EngineGuard lock() const { return EngineGuard(*engine); }
    // The glyph sheet's image, which glyph quads are drawn with.
    ::engine::Handle<::engine::Image> image() const;
};

// Main world: cells allocated up to the last publication, not yet moved to the render world.
struct GlyphUploadQueue {
    std::vector<pack::CellUpload> uploads;
};
// Render world: cells waiting for their texture.
struct GlyphUploads {
    std::vector<pack::CellUpload> uploads;
};

// The sheet image asset: 2048 x 2048 sRGB RGBA, sampled, copy destination and source, no pixels.
::engine::Image sheet_image();

// Start-up over the mounted data: the engine with the four game fonts from the patch chain, or none
// while the default font cannot be read or registered. Each font that fails is warned about.
std::optional<UiFontAtlas> start_engine(const quarnel_assets::WorldAssets& assets, float scale,
                                        ::engine::Assets<::engine::Image>& images);

// One publication of the frame's last stage: the scale, a reset of a full sheet, the uploads moved
// to the queue, the memo and the generation; gives the sheet's image id in the first publication
// (the image exists before any cell, so a text laid out while a frame is extracted finds it), when
// the caller inserts `sheet_image()` under it.
std::optional<::engine::AssetId<::engine::Image>> publish(UiFontAtlas& atlas, float new_scale, GlyphUploadQueue& queue);

// The statistics line ("[glyph-cache] …"), without its line break.
std::string glyph_cache_line(const TextEngine& e);
// Whether QUARNEL_GLYPH_CACHE asks for statistics (set and not exactly "0").
bool glyph_cache_wanted();

using PrimaryWindows =
    ::engine::Query<const ::engine::platform::Window&, ::engine::With<::engine::platform::PrimaryWindow>>;

void init(::engine::Commands commands, ::engine::Option<::engine::Res<quarnel_assets::WorldAssets>> assets,
          ::engine::ResMut<::engine::Assets<::engine::Image>> images, PrimaryWindows windows,
          ::engine::Option<::engine::Res<UiFontAtlas>> atlas);
void publish_sheet(::engine::Option<::engine::ResMut<UiFontAtlas>> atlas,
                   ::engine::ResMut<::engine::Assets<::engine::Image>> images, ::engine::ResMut<GlyphUploadQueue> queue,
                   PrimaryWindows windows);
// Rewinds a sheet that ran full: both caches emptied, the cursor at the top-left corner, one more
// generation. Whether it did.
bool rewind_if_full(TextEngine& e);

// Moves the queued cells to the render world, then the cells laid out since the publication (the
// texts of the node interface are laid out while the frame is extracted), so that every cell a
// frame's texts use is written before the frame draws; a sheet those texts filled is rewound here,
// so the next frame starts with room.
void extract_glyph_uploads(::engine::World& render_world);
// Writes every upload whose texture exists; the others wait, in order, for a later frame.
void upload_glyph_cells(::engine::ResMut<GlyphUploads> uploads,
                        ::engine::Option<::engine::Res<::engine::render::RenderAssets>> assets,
                        ::engine::Option<::engine::ResMut<::engine::render::RenderDevice>> device);

struct UiTextPlugin final : ::engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_text::UiTextPlugin"; }
    void build(::engine::App& app) override;
};

}  // namespace quarnel_app::ui_text::engine::gpu
