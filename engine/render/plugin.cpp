/*
 * Carries a frame from the main world to the window. Extraction copies changed images, active
 * cameras and screenshot requests into ExtractState and ExtractedViews; the render systems then
 * upload images, make each view's textures, sort the phases, run each view's graph, read back
 * screenshots and present. RenderPlugin::build registers the resources, nodes and systems, and its
 * chained sets keep that order, which matters because each step reads what the one before left.
 * RenderPlugin::finish creates the device; as long as there is none, the systems that need it
 * return early.
 */
#include "engine/render/plugin.hpp"

#include <algorithm>
#include <set>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/check_visibility.hpp"
#include "engine/render/main_pass.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/render/sorted_phase.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine::render {

namespace {

// What extraction hands to the render systems besides the views.
struct ExtractState {
    // The place reached in the main world's image events, kept between frames so that extraction
    // goes on from there.
    MessageCursor image_events;
    // Copies waiting for upload. An entry can outlive its frame, because prepare_images puts back
    // what the upload budget refused.
    std::vector<std::pair<AssetId<Image>, Image>> images;
    std::vector<AssetId<Image>> removed;
    glm::uvec2 window_size{0};
    struct Request {
        Entity entity;
        RenderTarget target;
    };
    std::vector<Request> shots;
    // Entities whose shot is waiting or taken but not delivered. The query in extract_screenshots
    // meets them again every frame, and this set keeps it from queueing them twice.
    std::set<Entity> requested;
    // Filled at the end of a frame and handed to the main world by the next extraction.
    std::vector<std::pair<Entity, Image>> captured;
    bool present = true;
    // The mode last seen on the window; empty at first, so the first window counts as a change.
    std::optional<platform::PresentMode> present_mode;
};

struct BlitPipelines {
    // By target format (low byte) and sample count (high byte).
    gpu::Specialized<uint16_t> by_format;
    gpu::Sampler sampler;
};

// Null when the render world has no MainWorld resource; the extract systems check for that and do
// nothing.
World* main_world(World& rw) {
    auto* m = rw.res<MainWorld>();
    return m ? m->world : nullptr;
}

// A format of value 7 with 4 samples gives 0x0407. The count is capped at 255 to fit its byte.
uint16_t blit_key(gpu::Format f, uint32_t samples) { return uint16_t(uint8_t(f) | (std::min(samples, 255u) << 8)); }

// Rebuilds the description from the key alone, so whatever a blit pipeline is to differ in must be
// part of blit_key.
gpu::PipelineDesc blit_desc(uint16_t key) {
    const auto f = gpu::Format(key & 0xff);
    const uint32_t samples = std::max(1u, uint32_t(key >> 8));
    gpu::PipelineDesc d;
    d.label = samples > 1 ? fmt::format("blit to {} x{}", gpu::format_name(f), samples) : fmt::format("blit to {}", gpu::format_name(f));
    d.samples = samples;
    d.vs.path = std::string(shaders::fullscreen_vertex);
    d.fs.path = std::string(shaders::blit);
    d.cull = gpu::Cull::None;
    d.targets = {gpu::ColorTarget{f}};
    return d;
}

// ---- extraction ----

void extract_images(World& rw) {
    World* main = main_world(rw);
    auto* st = rw.res_mut_untracked<ExtractState>();
    if (!main || !st) return;
    // The limit is read afresh and the counters go back to zero each frame. This comes before the
    // early return below, because deferred images may still need the budget when the main world
    // has no image store.
    if (auto* budget = rw.res_mut_untracked<UploadBudget>()) {
        const auto* limit = main->res<RenderAssetBytesPerFrame>();
        budget->per_frame = limit ? limit->bytes : std::nullopt;
        budget->used = 0;
        budget->uploads = 0;
    }
    auto* events = main->res<Messages<AssetEvent<Image>>>();
    auto* store = main->res_mut_untracked<Assets<Image>>();
    if (!events || !store) return;
    while (const auto* e = events->next(st->image_events)) {
        switch (e->kind) {
            case AssetEvent<Image>::Added:
            case AssetEvent<Image>::Modified: {
                Image* img = store->get_mut_untracked(e->id);
                // An image removed since its event was sent is no longer found, and one without
                // keep_gpu stays in the main world. Neither is queued.
                if (!img || !img->keep_gpu) break;
                Image copy;
                copy.desc = img->desc;
                copy.sampler = img->sampler;
                // An image that lives on the GPU only gives its pixels to the render world.
                if (img->keep_cpu) copy.data = img->data;
                else copy.data = std::move(img->data);
                st->images.emplace_back(e->id, std::move(copy));
                break;
            }
            case AssetEvent<Image>::Removed: st->removed.push_back(e->id); break;
            default: break;
        }
    }
}

// Rebuilds the list of views from nothing each frame. The window is read first, because cameras
// that draw to it take their size and scale from it.
void extract_cameras(World& rw) {
    World* main = main_world(rw);
    auto* views = rw.res_mut_untracked<ExtractedViews>();
    auto* st = rw.res_mut_untracked<ExtractState>();
    if (!main || !views || !st) return;
    views->views.clear();
    // With no primary window the size stays zero, and the size test below then skips the cameras
    // that target the window.
    st->window_size = glm::uvec2(0);
    float window_scale = 1.0f;
    for (auto [e, w] : main->query<Entity, const platform::Window&, With<platform::PrimaryWindow>>()) {
        (void)e;
        st->window_size = w.physical;
        window_scale = w.scale();
        // The device is told only when the mode changes. Fifo turns vsync on, every other mode
        // turns it off.
        if (st->present_mode != w.present) {
            st->present_mode = w.present;
            if (auto* dev = rw.res_mut_untracked<RenderDevice>()) dev->device.set_vsync(w.present == platform::PresentMode::Fifo);
        }
    }
    const Assets<Image>* images = main->res<Assets<Image>>();
    for (auto [e, cam, gt, proj, two_d, layers] :
         main->query<Entity, const Camera&, const GlobalTransform&, Opt<const Projection>, Opt<const Camera2d>,
                     Opt<const RenderLayers>>()) {
        if (!cam.active) continue;
        glm::uvec2 target_size(0);
        if (cam.target.kind == RenderTarget::ToWindow) {
            target_size = st->window_size;
        } else if (images) {
            // An image that is not found leaves the size at zero, so its camera is skipped this
            // frame and looked at again in the next.
            if (const Image* img = images->get(cam.target.image)) target_size = img->size();
        }
        if (target_size.x == 0 || target_size.y == 0) continue;
        ExtractedView v;
        v.camera = e;
        v.order = cam.order;
        v.graph = two_d ? Graph::Core2d : Graph::Core3d;
        glm::uvec2 pos(0), size = target_size;
        if (cam.viewport) {
            // A viewport outside its target is cut to what lies inside.
            pos = glm::min(cam.viewport->pos, target_size);
            // The corner is clamped first so that this unsigned subtraction cannot wrap. On a
            // target 800 wide, x 700 with width 200 is cut to 100; x 900 becomes 800 with width 0,
            // and the view is dropped.
            size = glm::min(cam.viewport->size, target_size - pos);
        }
        if (size.x == 0 || size.y == 0) continue;
        v.viewport = glm::uvec4(pos, size);
        v.target_size = target_size;
        Projection p = proj ? *proj : Projection{};
        // Only a 2-D camera without a Projection gets the orthographic default, made from its
        // viewport and the scale of its target. A 3-D one keeps the default Projection.
        if (!proj && two_d) p.p = default_2d_ortho(size, target_scale_factor(cam.target, window_scale));
        // Works on a copy, so the camera's own component stays as it is. The size is that of the
        // cut viewport, not of the target, which keeps the aspect ratio right for a partial view.
        p.update(float(size.x), float(size.y));
        v.clip_from_view = p.clip_from_view();
        v.world_from_view = gt.m;
        v.hdr = cam.hdr;
        v.msaa = std::max(1u, cam.msaa);
        v.layers = layers ? layers->mask : RenderLayers{}.mask;
        v.mip_bias = cam.mip_bias;
        v.target = cam.target;
        v.clear = cam.clear;
        v.output_clear = cam.output_clear;
        v.output = cam.output;
        views->views.push_back(std::move(v));
    }
    // run_graphs takes this as the drawing order and decides by it which cameras came earlier on a
    // target. Cameras of equal order keep the order in which the query gave them.
    std::stable_sort(views->views.begin(), views->views.end(),
                     [](const ExtractedView& a, const ExtractedView& b) { return a.order < b.order; });
}

void extract_screenshots(World& rw) {
    World* main = main_world(rw);
    auto* st = rw.res_mut_untracked<ExtractState>();
    if (!main || !st) return;
    // Captures of the last frame go to their entities' observers; the entities are done then.
    auto captured = std::move(st->captured);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    st->captured.clear();
    for (auto& [e, image] : captured) {
        // Comes before the alive test, so that an entity that died while waiting does not stay in
        // the set.
        st->requested.erase(e);
        if (!main->alive(e)) continue;
        main->trigger_on(e, ScreenshotCaptured{std::move(image)});
        main->despawn(e);
    }
    // Runs after the deliveries: an entity whose picture was handed over is despawned by then and
    // is not requested anew.
    for (auto [e, shot] : main->query<Entity, const Screenshot&>()) {
        if (st->requested.count(e)) continue;
        st->requested.insert(e);
        st->shots.push_back({e, shot.target});
    }
}

// ---- render ----

void prepare_images(World& rw) {
    // Uploads the extracted images as far as the frame's budget allows. An image ends up in
    // RenderAssets, is dropped after a failure, or waits for the next frame with its pixels.
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* st = rw.res_mut_untracked<ExtractState>();
    auto* assets = rw.res_mut_untracked<RenderAssets>();
    if (!dev || !st || !assets) return;
    // Removals go first, so that an id found in both lists ends up with its new texture.
    for (AssetId<Image> id : st->removed) assets->images.erase(id);
    st->removed.clear();
    gpu::Device& d = dev->device;
    auto* budget = rw.res_mut_untracked<UploadBudget>();
    std::vector<std::pair<AssetId<Image>, Image>> deferred;
    for (auto& [id, img] : st->images) {
        // An image without pixels, such as a render target, is counted as one byte and so passes
        // through the budget like the others.
        if (budget && !budget->take(std::max<uint64_t>(img.data.size(), 1))) {
            deferred.emplace_back(id, std::move(img));
            continue;
        }
        const gpu::TextureDesc& desc = img.desc;
        std::vector<std::span<const uint8_t>> levels;
        if (!img.data.empty()) {
            uint64_t at = 0;
            for (uint32_t m = 0; m < desc.mips; ++m) {
                // Each level halves the size but never goes below one texel: level 7 of a 256x64
                // image is 2x1, as 64 >> 7 would be 0.
                uint32_t w = std::max(1u, desc.w >> m), h = std::max(1u, desc.h >> m);
                uint64_t n = gpu::region_bytes(desc.fmt, w, h) * desc.layers;
                // The data holds the levels one after another, each with all its layers. The first
                // level that does not fit entirely ends the list, so short data gives fewer levels
                // than the description names.
                if (at + n > img.data.size()) break;
                levels.emplace_back(img.data.data() + at, size_t(n));
                at += n;
            }
        }
        auto tex = d.texture(desc, levels);
        if (!tex) {
            log::warn("render: image \"{}\" not uploaded: {}", desc.label, tex.error().to_string());
            // The image is not kept for another try; only a new event brings it back. A texture
            // uploaded earlier under this id stays in use.
            continue;
        }
        GpuImage g;
        g.size = {desc.w, desc.h};
        g.format = desc.fmt;
        g.mips = desc.mips;
        auto view = d.view(*tex);
        if (!view) continue;
        g.view = std::move(*view);
        // The second view reads the same texels without sRGB conversion, for blits that move
        // stored bytes. If it cannot be made the image is still usable, and prepare_views then
        // hands out no such view.
        if (desc.fmt == gpu::Format::RGBA8Srgb)
            if (auto u = d.view(*tex, gpu::ViewDesc::unorm()))
                g.unorm_view = std::move(*u);
        g.sampler = d.sampler(img.sampler.value_or(gpu::SamplerDesc{}));
        // Moved last, because the views above are made from it.
        g.texture = std::move(*tex);
        assets->images[id] = std::move(g);
    }
    // Only the refused images remain; uploaded and failed ones leave the list here.
    st->images = std::move(deferred);
}

// Takes the highest supported count that is not above the wanted one: with 1, 2, 4 and 8
// supported, a wish for 6 gives 4. If none fits, the result is 1.
uint32_t supported_samples(const gpu::Caps& caps, gpu::Format f, uint32_t want) {
    uint32_t best = 1;
    for (uint32_t s : caps.samples(f))
        if (s <= want) best = std::max(best, s);
    return best;
}

void prepare_views(World& rw) {
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* st = rw.res_mut_untracked<ExtractState>();
    auto* views = rw.res_mut_untracked<ExtractedViews>();
    auto* targets = rw.res_mut_untracked<ViewTargets>();
    auto* out = rw.res_mut_untracked<WindowOutput>();
    auto* assets = rw.res<RenderAssets>();
    // Done before the early return, so that last frame's items do not linger when something below
    // is missing.
    if (auto* phases = rw.res_mut_untracked<Phases>()) phases->clear();
    if (!dev || !st || !views || !targets || !out || !assets) return;
    gpu::Device& d = dev->device;
    // A size of zero keeps the present output instead of making an empty texture.
    if (st->window_size.x > 0 && st->window_size != out->size) {
        gpu::TextureDesc td;
        td.label = "window output";
        td.w = st->window_size.x;
        td.h = st->window_size.y;
        td.fmt = gpu::Format::RGBA8Srgb;
        td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc;
        if (auto t = d.texture(td)) {
            auto s = d.view(*t);
            auto u = d.view(*t, gpu::ViewDesc::unorm());
            // The parts are replaced together or not at all. After a failure the old output stays
            // whole, and since its size still differs, the next frame tries again.
            if (s && u) {
                out->srgb = std::move(*s);
                out->unorm = std::move(*u);
                out->texture = std::move(*t);
                out->size = st->window_size;
            }
        }
    }
    std::set<Entity> live;
    for (ExtractedView& v : views->views) {
        live.insert(v.camera);
        ViewTarget& t = targets->targets[v.camera];
        gpu::Format fmt = v.hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb;
        // Written back into the view, so that whatever reads the view later sees the count really
        // used and not the one the camera asked for.
        v.msaa = supported_samples(d.caps(), fmt, v.msaa);
        glm::uvec2 size(v.viewport.z, v.viewport.w);
        // Textures are kept between frames until the viewport size, format or sample count
        // changes. The last test covers an earlier failure, which left the other fields matching
        // but no texture.
        if (t.size != size || t.main_fmt != fmt || t.samples != v.msaa || !t.main_tex.valid()) {
            t = ViewTarget{};
            t.main_fmt = fmt;
            t.size = size;
            t.samples = v.msaa;
            gpu::TextureDesc td;
            td.label = "view main";
            td.w = size.x;
            td.h = size.y;
            td.fmt = fmt;
            td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc;
            auto main_tex = d.texture(td);
            td.label = "view depth";
            td.fmt = gpu::Format::Depth32F;
            // Set only now, after the main texture was made with a single sample so that the blit
            // out can read it. Depth needs the view's count, as the attachments of one pass must
            // agree.
            td.samples = v.msaa;
            auto depth_tex = d.texture(td);
            if (!main_tex || !depth_tex) {
                log::warn("render: view textures of {}x{} not made", size.x, size.y);
                continue;
            }
            auto main_view = d.view(*main_tex);
            auto depth_view = d.view(*depth_tex);
            if (!main_view || !depth_view) continue;
            t.main_tex = std::move(*main_tex);
            t.depth_tex = std::move(*depth_tex);
            t.main_view = std::move(*main_view);
            t.depth_view = std::move(*depth_view);
            if (fmt == gpu::Format::RGBA8Srgb)
                if (auto u = d.view(t.main_tex, gpu::ViewDesc::unorm())) t.main_unorm_view = std::move(*u);
            if (v.msaa > 1) {
                // The description still has the size and sample count of the depth texture, so
                // just the label and format change.
                td.label = "view main (multisampled)";
                td.fmt = fmt;
                auto m = d.texture(td);
                auto mv = m ? d.view(*m) : Result<gpu::TextureView>(fail("no texture"));
                if (!m || !mv) {
                    // Without its multisampled twin the view draws single-sampled.
                    v.msaa = 1;
                    t.samples = 1;
                    auto single = td;
                    single.label = "view depth";
                    single.fmt = gpu::Format::Depth32F;
                    single.samples = 1;
                    // The depth texture made above has several samples and cannot go with a
                    // single-sampled colour texture, so it is replaced.
                    if (auto dt = d.texture(single))
                        if (auto dv = d.view(*dt)) {
                            t.depth_tex = std::move(*dt);
                            t.depth_view = std::move(*dv);
                        }
                } else {
                    t.msaa_tex = std::move(*m);
                    t.msaa_view = std::move(*mv);
                    if (fmt == gpu::Format::RGBA8Srgb)
                        if (auto u = d.view(t.msaa_tex, gpu::ViewDesc::unorm())) t.msaa_unorm_view = std::move(*u);
                }
            }
        }
        // Set anew each frame, since these point into WindowOutput and RenderAssets, whose entries
        // may have been replaced or erased. Null means the view has nowhere to write; load_output
        // and the upscaling node then do nothing.
        t.output = nullptr;
        t.output_unorm = nullptr;
        if (v.target.kind == RenderTarget::ToWindow) {
            if (out->texture.valid()) {
                t.output = &out->srgb;
                t.output_unorm = &out->unorm;
                t.out_fmt = gpu::Format::RGBA8Srgb;
            }
        } else if (const GpuImage* g = assets->image(v.target.image.id())) {
            t.output = &g->view;
            t.output_unorm = g->unorm_view.valid() ? &g->unorm_view : nullptr;
            t.out_fmt = g->format;
        }
    }
    // Drops the textures of cameras that gave no view this frame, whether despawned, inactive or
    // without a visible area. They are made again if the camera returns.
    for (auto it = targets->targets.begin(); it != targets->targets.end();)
        it = live.count(it->first) ? std::next(it) : targets->targets.erase(it);
}

void sort_phases(World& rw) {
    if (auto* phases = rw.res_mut_untracked<Phases>()) phases->sort();
    // Pipelines queued until now are built here, so that this frame can draw with them.
    if (auto* cache = rw.res_mut_untracked<gpu::PipelineCache>()) cache->process();
}

// Window targets all count as the same one; image targets are compared by the id of their image.
bool same_target(const RenderTarget& a, const RenderTarget& b) {
    return a.kind == b.kind && (a.kind == RenderTarget::ToWindow || a.image.id() == b.image.id());
}

// Puts what the earlier cameras of this frame left on the view's target, within its viewport, into
// the view's main texture (its multisampled twin when it has one), so that a camera that does not
// clear draws over them. Each camera keeps its own format and sample count.
void load_output(gpu::Encoder& enc, const ExtractedView& v, ViewTarget& t, World& rw) {
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* blit = rw.res_mut_untracked<BlitPipelines>();
    if (!cache || !blit || !t.output) return;
    const bool ms = t.samples > 1;
    // sRGB bytes onto an sRGB main texture move unchanged, as the copy out does.
    const gpu::TextureView* raw_dst = ms ? &t.msaa_unorm_view : &t.main_unorm_view;
    // Bytes can move unchanged only if both sides have a view without conversion; otherwise both
    // use their normal views and the formats convert.
    const bool raw = t.main_fmt == gpu::Format::RGBA8Srgb && t.output_unorm && raw_dst->valid();
    const gpu::TextureView* src = raw ? t.output_unorm : t.output;
    const gpu::TextureView* dst = raw ? raw_dst : ms ? &t.msaa_view : &t.main_view;
    gpu::PipelineId id = blit->by_format.get(*cache, blit_key(dst->format(), t.samples), blit_desc);
    // A pipeline first asked for here was queued after sort_phases had built the others, so it is
    // built at once; otherwise this frame would lack the earlier picture.
    if (cache->state(id) == gpu::PipelineState::Queued) cache->process();
    const gpu::Pipeline* p = cache->get(id);
    if (!p) return;
    // No clear value is given here, unlike in the upscaling pass, which passes the camera's.
    gpu::ColorAttachment ca{dst, nullptr, std::nullopt};
    auto pass = enc.begin_pass("load_output", {&ca, 1});
    if (!pass) {
        log::warn("render: {}", pass.error().to_string());
        return;
    }
    gpu::BindGroup g{{gpu::BindEntry{0, src}, gpu::BindEntry{0, &blit->sampler}}};
    pass->set_pipeline(*p);
    pass->set_bind_group(0, g);
    // The whole target, shifted so that the viewport's corner lands on the main texture's.
    pass->set_viewport(gpu::FRect{-float(v.viewport.x), -float(v.viewport.y), float(src->width()), float(src->height())});
    // Three vertices without a vertex buffer: the vertex stage makes the triangle that covers the
    // viewport.
    pass->draw(3);
    enc.end_pass(*pass);
}

void run_graphs(World& rw) {
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* views = rw.res<ExtractedViews>();
    auto* targets = rw.res_mut_untracked<ViewTargets>();
    auto* graph = rw.res_mut_untracked<RenderGraph>();
    if (!dev || !views || !targets || !graph) return;
    gpu::Encoder enc = dev->device.encoder();
    // The targets that a camera already wrote this frame (the views run by order).
    std::vector<RenderTarget> written;
    for (const ExtractedView& v : views->views) {
        auto it = targets->targets.find(v.camera);
        // prepare_views may have failed to make this view's textures; the view is then left out,
        // and the others still run.
        if (it == targets->targets.end() || !it->second.main_tex.valid()) continue;
        ViewTarget& t = it->second;
        const bool drawn_on = std::any_of(written.begin(), written.end(), [&](const RenderTarget& w) { return same_target(w, v.target); });
        // Needs an earlier camera of this same frame. The first camera on a target never loads,
        // even if it does not clear, so last frame's picture is not carried over.
        if (!v.clear && drawn_on) load_output(enc, v, t, rw);
        // The target lives on between frames, so a flag left from the last one would make the
        // first main pass take itself for a later one.
        t.main_started = false;
        graph->run(v.graph, enc, v, t, rw);
        // Noted after the graph has run, and only for a camera that writes its output: one that
        // skips it leaves nothing for later cameras to load. Each target is listed once.
        if (v.output == Camera::Write && t.output && !drawn_on) written.push_back(v.target);
    }
}

// Runs after the graphs and before presenting, so it reads the picture of this frame. Pictures
// wait in `captured` for the next extraction.
void capture_screenshots(World& rw) {
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* st = rw.res_mut_untracked<ExtractState>();
    auto* out = rw.res<WindowOutput>();
    auto* assets = rw.res<RenderAssets>();
    if (!dev || !st || !out || !assets) return;
    std::vector<ExtractState::Request> waiting;
    for (auto& r : st->shots) {
        const gpu::Texture* tex = nullptr;
        if (r.target.kind == RenderTarget::ToWindow) tex = out->texture.valid() ? &out->texture : nullptr;
        else if (const GpuImage* g = assets->image(r.target.image.id())) tex = &g->texture;
        if (!tex) {
            waiting.push_back(r);  // the target is not there yet: try next frame
            continue;
        }
        auto bytes = dev->device.queue().read_texture(*tex);
        if (!bytes) {
            log::warn("render: screenshot not taken: {}", bytes.error().to_string());
            // A failed read is tried again next frame, like a missing target, and the entity stays
            // in `requested` meanwhile.
            waiting.push_back(r);
            continue;
        }
        Image img;
        img.desc = tex->desc();
        img.desc.label = "screenshot";
        img.desc.mips = 1;
        img.desc.layers = 1;
        img.desc.array = false;
        img.data = std::move(*bytes);
        st->captured.emplace_back(r.entity, std::move(img));
    }
    st->shots = std::move(waiting);
}

void present_window(World& rw) {
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* st = rw.res<ExtractState>();
    auto* out = rw.res<WindowOutput>();
    // Nothing is shown when the plugin turned presenting off or before the window output was first
    // made.
    if (!dev || !st || !out || !st->present || !out->unorm.valid()) return;
    dev->device.present(out->unorm);
}

// ---- the engine's nodes ----

// Opaque or transparent, the first main pass of the view clears its targets (a replacement of the
// opaque node may skip its pass).
struct MainPassNode final : ViewNode {
    std::string label;
    std::vector<Phase> phases;
    MainPassNode(Label l, std::vector<Phase> p) : label(l.name), phases(std::move(p)) {}
    void run(gpu::Encoder& enc, const ExtractedView& view, ViewTarget& t, World& rw) override {
        MainPassAttachments a = main_pass_attachments(t, view);
        auto pass = enc.begin_pass(label, {&a.color, 1}, a.depth);
        if (!pass) {
            log::warn("render: {}", pass.error().to_string());
            return;
        }
        // All phases share one pass and are drawn in the listed order. The pass is begun even when
        // they hold no items, so the view is cleared all the same.
        for (Phase p : phases) draw_phase(*pass, rw, view, p);
        enc.end_pass(*pass);
    }
};

// Copies the view's main texture onto its output within the viewport.
struct UpscalingNode final : ViewNode {
    void run(gpu::Encoder& enc, const ExtractedView& view, ViewTarget& t, World& rw) override {
        if (view.output == Camera::Skip || !t.output) return;
        auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
        auto* blit = rw.res_mut_untracked<BlitPipelines>();
        if (!cache || !blit) return;
        // An 8-bit sRGB picture onto an sRGB target moves as stored bytes; anything else is
        // converted by the formats (an HDR picture is encoded on the way).
        bool raw = t.main_fmt == gpu::Format::RGBA8Srgb && t.output_unorm;
        const gpu::TextureView* src = raw ? &t.main_unorm_view : &t.main_view;
        const gpu::TextureView* dst = raw ? t.output_unorm : t.output;
        gpu::PipelineId id = blit->by_format.get(*cache, blit_key(dst->format(), 1), blit_desc);
        // The formats prepared in RenderPlugin::finish are ready by now; an image target of
        // another format gets its pipeline built here, in its first frame.
        if (cache->state(id) == gpu::PipelineState::Queued) cache->process();
        const gpu::Pipeline* p = cache->get(id);
        if (!p) return;
        gpu::ColorAttachment ca{dst, nullptr, view.output_clear};
        auto pass = enc.begin_pass("upscaling", {&ca, 1});
        if (!pass) {
            log::warn("render: {}", pass.error().to_string());
            return;
        }
        gpu::BindGroup g{{gpu::BindEntry{0, src}, gpu::BindEntry{0, &blit->sampler}}};
        pass->set_pipeline(*p);
        pass->set_bind_group(0, g);
        // The viewport squeezes the full-screen triangle into the camera's rectangle, so cameras
        // that share a target can each fill their own part.
        pass->set_viewport(gpu::FRect{float(view.viewport.x), float(view.viewport.y), float(view.viewport.z), float(view.viewport.w)});
        pass->draw(3);
        enc.end_pass(*pass);
    }
};

// Builds both graphs. The empty nodes draw nothing; they hold named places in the chain, so that
// the order around them is fixed even when nothing fills them.
void add_engine_nodes(RenderGraph& g) {
    using namespace node3d;
    g.add_node(Graph::Core3d, StartMainPass, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, MainOpaque, std::make_unique<MainPassNode>(MainOpaque, std::vector{Phase::Opaque3d, Phase::AlphaMask3d}));
    g.add_node(Graph::Core3d, MainTransparent, std::make_unique<MainPassNode>(MainTransparent, std::vector{Phase::Transparent3d}));
    g.add_node(Graph::Core3d, EndMainPass, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, StartPost, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, Bloom, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, Tonemapping, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, EndPost, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core3d, node3d::Upscaling, std::make_unique<UpscalingNode>());
    // The edges make a single chain, so transparent items come after opaque ones and the copy to
    // the output comes last.
    g.add_edges(Graph::Core3d, {StartMainPass, MainOpaque, MainTransparent, EndMainPass, StartPost, Bloom, Tonemapping, EndPost,
                                node3d::Upscaling});
    g.add_node(Graph::Core2d, node2d::MainOpaque, std::make_unique<MainPassNode>(node2d::MainOpaque, std::vector{Phase::Opaque2d, Phase::AlphaMask2d}));
    g.add_node(Graph::Core2d, node2d::MainTransparent, std::make_unique<MainPassNode>(node2d::MainTransparent, std::vector{Phase::Transparent2d}));
    g.add_node(Graph::Core2d, node2d::EndMainPass, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core2d, node2d::Ui, std::make_unique<EmptyNode>());
    g.add_node(Graph::Core2d, node2d::Upscaling, std::make_unique<UpscalingNode>());
    g.add_edges(Graph::Core2d, {node2d::MainOpaque, node2d::MainTransparent, node2d::EndMainPass, node2d::Ui, node2d::Upscaling});
}

}  // namespace

// Draws a view's sorted items of one phase into a pass that is already open. A view without a list
// for the phase draws nothing.
void draw_phase(gpu::RenderPass& pass, World& rw, const ExtractedView& view, Phase phase) {
    auto* phases = rw.res<Phases>();
    auto* cache = rw.res<gpu::PipelineCache>();
    if (!phases || !cache) return;
    const auto* items = phases->find(view.camera, phase);
    if (!items) return;
    // next_item follows the item's span, so items merged into one call are not drawn again: an
    // item at 5 with span 3 is followed by 8. If an item is skipped, its whole run goes with it.
    for (size_t i = 0; i < items->size(); i = next_item(*items, i)) {
        const PhaseItem& item = (*items)[i];
        const gpu::Pipeline* p = cache->get(item.pipeline);
        const DrawFn* fn = phases->draw_fn(item.draw_fn);
        if (!p || !fn || !*fn) continue;  // a pipeline still queued (or failed) draws nothing
        pass.set_pipeline(*p);
        (*fn)(pass, item, view, rw);
    }
}

void RenderPlugin::build(App& app) {
    init_asset<Image>(app.world());
    SubApp& r = app.insert_render_app();
    World& rw = r.world();
    // The presenting flag is copied here, once; changing the plugin's field after build has no
    // effect.
    rw.init_resource<ExtractState>().present = present;
    rw.init_resource<UploadBudget>();
    rw.init_resource<ExtractedViews>();
    rw.init_resource<ViewTargets>();
    rw.init_resource<RenderAssets>();
    rw.init_resource<WindowOutput>();
    rw.init_resource<Phases>();
    add_engine_nodes(rw.init_resource<RenderGraph>());

    // The chain gives the sets their order: images are uploaded before views look up their
    // targets, phases are emptied before Queue and sorted after it, and Cleanup follows the
    // graphs.
    r.configure_sets(Render, sets({PrepareAssets, ManageViews, Queue, PhaseSort, PrepareResources, PrepareBindGroups, RenderGraphSet, Cleanup})
                                 .chain());
    // All three write ExtractState, and the chain runs them one after another.
    r.add_systems(ExtractSchedule, group(system<&extract_images>(),
                                         system<&extract_cameras>(),
                                         system<&extract_screenshots>())
                                       .chain());
    r.add_systems(Render, system<&prepare_images>().in_set(PrepareAssets));
    r.add_systems(Render, system<&prepare_views>().in_set(ManageViews));
    r.add_systems(Render, system<&sort_phases>().in_set(PhaseSort));
    r.add_systems(Render, system<&run_graphs>().in_set(RenderGraphSet));
    // Chained so that screenshots are read before the frame is presented.
    r.add_systems(Render, group(system<&capture_screenshots>(),
                                system<&present_window>())
                              .chain()
                              .in_set(Cleanup));
    app.add_systems(PostUpdate, system<&update_camera_projections>()
                                    .in_set(labels::CameraUpdate));
    app.add_systems(PostUpdate, system<&check_visibility>().in_set(labels::CheckVisibility));
    // Asset upkeep of images in the main world.
    app.add_systems(PostUpdate, system<&asset_upkeep<Image>>("asset_upkeep<engine::Image>")
                                    .in_set(labels::AssetEvents));
}

// Creates the device and what depends on it. Without a window or a device it logs an error and
// returns, leaving RenderDevice out, and the program goes on without drawing.
void RenderPlugin::finish(App& app) {
    SubApp* r = app.render_app();
    if (!r) return;
    World& main = app.world();
    auto* ctx = main.non_send_mut<platform::PlatformContext>();
    platform::NativeWindow* window = ctx ? ctx->primary_window() : nullptr;
    if (!window) {
        log::error("render: no window to draw into; nothing will be rendered");
        return;
    }
    auto dev = gpu::Device::create(*window, gpu::DeviceDesc{debug});
    if (!dev) {
        log::error("render: {}", dev.error().to_string());
        return;
    }
    // Taken before the device is moved into the render world below.
    main.insert_resource(RenderCaps{dev->caps(), dev->info()});
    World& rw = r->world();
    // The reference is to the device in its final place, since the pipeline cache is built on it
    // and the local one has been moved from.
    gpu::Device& d = rw.insert_resource(RenderDevice{std::move(*dev)}).device;
    std::shared_ptr<EmbeddedAssets> embedded;
    if (auto* server = main.res<AssetServer>()) embedded = server->embedded_shared();
    // Embedded assets are asked before the built-in shaders, so an embedded file with the same
    // path takes precedence. The lambda shares ownership of the embedded assets, which therefore
    // live as long as the cache needs them.
    rw.init_resource<gpu::PipelineCache>(d, [embedded](std::string_view path) -> std::optional<std::string> {
        if (embedded)
            if (auto bytes = embedded->read(path)) return std::string(bytes->begin(), bytes->end());
        if (auto s = shaders::find(path)) return std::string(*s);
        return std::nullopt;
    });
    auto& blit = rw.init_resource<BlitPipelines>();
    // The blits map one texel to one pixel, so nearest sampling returns each texel as it is.
    blit.sampler = d.sampler(gpu::SamplerDesc{.mag_linear = false, .min_linear = false});
    auto& cache = *rw.res_mut_untracked<gpu::PipelineCache>();
    // Queues the single-sampled blits to these formats, and process() below builds them, so the
    // first frame need not stop for them. Multisampled ones are built when load_output first asks.
    for (gpu::Format f : {gpu::Format::RGBA8, gpu::Format::RGBA8Srgb, gpu::Format::RGBA16F})
        blit.by_format.get(cache, blit_key(f, 1), blit_desc);
    cache.process();
}

}  // namespace engine::render
