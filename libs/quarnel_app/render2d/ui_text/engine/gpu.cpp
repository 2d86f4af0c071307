// Start-up, publication and upload of the glyph sheet.
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include <fmt/core.h>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ui/draw_items.hpp"
#include "engine/ui/text_backend.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/render2d/ui_text/node_text.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::ui_text::engine::gpu {

namespace {

// Widened to 64 bits before multiplying; at 2048 texels a side this is 4,194,304, the denominator
// of the statistics line.
constexpr uint64_t kSheetTexels = uint64_t(pack::kSheetSize) * pack::kSheetSize;

// The second of the last statistics line, shared by the whole process.
std::atomic<int64_t> last_stats_second{-1};

// Falls back to 1 unless exactly one primary window exists, so `publish_sheet` still has a usable
// scale in a frame without a window.
float window_scale(const PrimaryWindows& windows) {
    if (windows.count() != 1) return 1;
    const auto [window] = *windows.single();
    return window.scale();
}

}  // namespace

::engine::Handle<::engine::Image> UiFontAtlas::image() const { return lock()->sheet.image; }

::engine::Image sheet_image() {
    ::engine::Image img;
    img.desc.label = "glyph sheet";
    img.desc.w = pack::kSheetSize;
    img.desc.h = pack::kSheetSize;
    img.desc.fmt = ::engine::gpu::Format::RGBA8Srgb;
    // `upload_glyph_cells` writes glyph rectangles into the texture after it is created, which is
    // what the copy destination usage is for.
    img.desc.usage = ::engine::gpu::Sampled | ::engine::gpu::CopyDst | ::engine::gpu::CopySrc;
    // Linear filtering over cells whose transparent apron repeats their edge colour; clamped edges.
    img.sampler = ::engine::gpu::SamplerDesc{};
    // The asset carries no pixels of its own; the texture gets its content cell by cell from the
    // upload queue.
    img.keep_cpu = false;
    return img;
}

std::optional<UiFontAtlas> start_engine(const quarnel_assets::WorldAssets& assets, float scale,
                                        ::engine::Assets<::engine::Image>& images) {
    if (!assets.chain) return std::nullopt;
    faces::FontSystem fonts("en-US");
    std::vector<Face> known;
    // An index into `known`, not into `kGameFonts`: fonts that fail are skipped, so positions can
    // differ. If the default were third in the list and the first could not be read, its index
    // would be 1.
    std::optional<size_t> default_index;
    for (std::string_view path : kGameFonts) {
        auto bytes = assets.chain->read(path);
        if (!bytes) {
            ::engine::log::warn("ui_text: failed to read {} from the patch chain: {}", path, bytes.error());
            continue;
        }
        // The ratio must be read before the next statement moves the bytes into the font system.
        const float ascent = faces::hhea_ascent_ratio(*bytes).value_or(faces::kDefaultAscent);
        auto reg = faces::register_font(fonts, std::move(*bytes));
        if (!reg) {
            ::engine::log::warn("ui_text: failed to register {}: {}", path, reg.error());
            continue;
        }
        // Taken before the push, when the size equals the slot this face is about to get.
        if (path == kDefaultFontPath) default_index = known.size();
        known.push_back(Face{std::string(path), reg->family, reg->id, ascent, reg->weight, reg->style, reg->stretch});
    }
    // Other fonts may have loaded, but without the default one the font system and the faces
    // gathered so far are dropped with the locals.
    if (!default_index) return std::nullopt;
    ::engine::log::info("ui_text: font engine ready — {} face(s), glyphs rasterized on demand at {}× device pixels",
                        known.size(), scale);
    FontSource source{assets.chain, std::nullopt};
    if (auto home = local_state::home()) source.addons_root = *home / "AddOns";
    UiFontAtlas atlas;
    atlas.engine = std::make_shared<LockedEngine>(
        TextEngine(std::move(fonts), std::move(known), *default_index, std::move(source), scale, pack::Sheet(images)));
    return atlas;
}

std::optional<::engine::AssetId<::engine::Image>> publish(UiFontAtlas& atlas, float new_scale, GlyphUploadQueue& queue) {
    float old_scale = 0;
    uint64_t generation = 0;
    std::optional<::engine::AssetId<::engine::Image>> insert;
    {
        // The lock covers only the engine's own state. The block ends before the memo and the
        // generation are written, since those belong to the atlas and not to the locked engine.
        EngineGuard e = atlas.lock();
        old_scale = e->scale;
        e->scale = new_scale;
        // Must come before the generation is read below, so that the atlas receives the count that
        // includes this reset. Cells still waiting in `uploads` survive the rewind and are queued
        // all the same.
        rewind_if_full(*e);
        // The exchange clears the flag as it reads it, so the id is handed out once and later
        // calls return none while the flag stays down.
        if (std::exchange(e->sheet.publish_pending, false)) insert = e->sheet.image.id();
        std::vector<pack::CellUpload> taken = std::move(e->sheet.uploads);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
        // cells are appended.
        e->sheet.uploads.clear();
        for (auto& up : taken) queue.uploads.push_back(std::move(up));
        generation = e->generation;
    }
    // A change from 1 to 1.25 drops the memo, while an unchanged scale keeps it from frame to
    // frame.
    if (std::fabs(old_scale - new_scale) > 0.000001f) atlas.memo = EllipsisMemo{};
    atlas.generation = generation;
    return insert;
}

// The caller must hold the engine's lock. Caches and cursor are reset together: a cached cell kept
// past this point would name a rectangle that new glyphs overwrite. The raised generation tells
// holders of older quads that their coordinates no longer apply.
bool rewind_if_full(TextEngine& e) {
    if (!e.sheet_full) return false;
    e.sheet_full = false;
    ++e.generation;
    ++e.resets;
    e.char_cells.clear();
    e.glyph_cells.clear();
    e.sheet.x = e.sheet.y = e.sheet.row_height = 0;
    return true;
}

std::string glyph_cache_line(const TextEngine& e) {
    const uint64_t used = e.used_texels();
    // With 1,048,576 texels used the share prints as 25.0%.
    return fmt::format("[glyph-cache] {}/{} texels ({:.1f}%) · {} chars shaped · {} cells rasterized · {} resets · dpi {}",
                       used, kSheetTexels, double(used) * 100.0 / double(kSheetTexels), e.chars_shaped,
                       e.cells_rasterized, e.resets, e.scale);
}

bool glyph_cache_wanted() {
    const auto v = quarnel_app::switches::glyph_cache.var();
    // Only the exact text "0" turns the line off; "00" or "false" leaves it on.
    return v && *v != "0";
}

void init(::engine::Commands commands, ::engine::Option<::engine::Res<quarnel_assets::WorldAssets>> assets,
          ::engine::ResMut<::engine::Assets<::engine::Image>> images, PrimaryWindows windows,
          ::engine::Option<::engine::Res<UiFontAtlas>> atlas) {
    // Runs every update, but does its work only until the atlas exists; it also waits for the
    // assets and for a single primary window.
    if (atlas || !assets || windows.count() != 1) return;
    // Without the default font nothing is kept: the next frame tries the whole start-up again.
    auto made = start_engine(**assets, window_scale(windows), images.edit());
    if (!made) return;
    // The node interface measures and lays out its text through the same engine.
    commands.insert_resource(::engine::UiTextBackend{std::make_shared<node_text::NodeText>(made->engine)});
    // Comes last because it empties `made`; the text backend has already taken its own share of
    // the engine, so both use the same engine and mutex.
    commands.insert_resource(std::move(*made));
}

void publish_sheet(::engine::Option<::engine::ResMut<UiFontAtlas>> atlas,
                   ::engine::ResMut<::engine::Assets<::engine::Image>> images, ::engine::ResMut<GlyphUploadQueue> queue,
                   PrimaryWindows windows) {
    if (!atlas) return;
    UiFontAtlas& a = (*atlas).edit();
    GlyphUploadQueue& q = queue.edit();
    // The image store is written (and marked) only in the frame of the first cell.
    if (auto id = publish(a, window_scale(windows), q)) images.edit().insert(*id, sheet_image());
    if (!glyph_cache_wanted()) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Clamped at 0, so the second never equals the initial -1 and the first call always prints.
    const int64_t second = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    // Swapping and comparing in one atomic step lets only the first caller in a given second go
    // on; at 60 frames a second the other 59 return here.
    if (last_stats_second.exchange(second) == second) return;
    // The temporary guard is released at the end of this statement, before the write to stderr.
    // `publish` has already released its own, which matters because the mutex is not recursive.
    const std::string line = glyph_cache_line(*a.lock());
    std::fprintf(stderr, "%s\n", line.c_str());
}

void extract_glyph_uploads(::engine::World& render_world) {
    const auto* main = render_world.res<::engine::MainWorld>();
    if (!main || !main->world) return;
    auto* queue = main->world->res_mut_untracked<GlyphUploadQueue>();
    auto* atlas = main->world->res_mut_untracked<UiFontAtlas>();
    if ((!queue || queue->uploads.empty()) && !atlas) return;
    GlyphUploads& out = render_world.init_resource<GlyphUploads>();
    if (queue) {
        // Queued cells go ahead of those taken from the sheet below. After a rewind two cells may
        // cover the same rectangle, and the later write must be the newer one.
        for (auto& up : queue->uploads) out.uploads.push_back(std::move(up));
        queue->uploads.clear();
    }
    if (!atlas) return;
    // Held to the end of the function, so no cell can be added between emptying the uploads and
    // the rewind.
    EngineGuard e = atlas->lock();
    for (auto& up : e->sheet.uploads) out.uploads.push_back(std::move(up));
    e->sheet.uploads.clear();
    // The main world's texts of the next frame compare this generation with the one they drew with.
    if (rewind_if_full(*e)) atlas->generation = e->generation;
}

void upload_glyph_cells(::engine::ResMut<GlyphUploads> uploads,
                        ::engine::Option<::engine::Res<::engine::render::RenderAssets>> assets,
                        ::engine::Option<::engine::ResMut<::engine::render::RenderDevice>> device) {
    // Without a device (a headless run that made none) the cells wait like cells without a texture.
    if (!assets || !device || uploads.get().uploads.empty()) return;
    std::vector<pack::CellUpload> waiting;
    auto& queue = (*device).edit().device.queue();
    for (auto& up : uploads.edit().uploads) {
        const ::engine::render::GpuImage* image = (*assets)->image(up.image);
        if (!image || !image->texture.valid()) {
            // The texture may not exist yet for the first cells; they are kept in their order and
            // tried again on the next run.
            waiting.push_back(std::move(up));
            continue;
        }
        auto written =
            queue.write_texture(image->texture, 0, 0, ::engine::gpu::URect{up.x, up.y, up.width, up.height}, up.pixels);
        // A failed write is logged and not queued again; only cells without a texture are kept.
        if (!written)
            ::engine::log::warn("ui_text: a glyph cell at ({}, {}) was not written: {}", up.x, up.y, written.error());
    }
    uploads.edit().uploads = std::move(waiting);
}

void UiTextPlugin::build(::engine::App& app) {
    using namespace ::engine;
    app.init_resource<GlyphUploadQueue>();
    app.add_systems(Update, system<&init>("ui_text_init"));
    // Publication sits in the last stage, so cells laid out during the update leave in the same
    // frame.
    app.add_systems(Last, system<&publish_sheet>());
    SubApp* render = app.render_app();
    if (!render) return;
    render->world().init_resource<GlyphUploads>();
    // Ordered after the node extraction because that step lays out text, and its new cells have to
    // be collected for this frame.
    render->add_systems(ExtractSchedule, system<&extract_glyph_uploads>().after<&ui_draw::extract_ui_nodes>());
    render->add_systems(Render, system<&upload_glyph_cells>().in_set(render::PrepareResources));
}

}  // namespace quarnel_app::ui_text::engine::gpu
