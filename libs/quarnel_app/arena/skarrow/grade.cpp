// The colour grade: the main-world side (the switch, the camera component, the fade) and the render
// side, which runs the grade shader over each graded view's image between tone mapping and the end of
// post-processing. The pass reads the view's image and writes a twin texture of the same kind, which
// then becomes the view's image; the old one is the next frame's destination.
#include "quarnel_app/arena/skarrow/grade.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graph.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/render/view.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::skarrow::grade {

namespace gpu = engine::gpu;
namespace render = engine::render;

namespace detail {

// What the render world holds of each graded camera this frame.
struct ExtractedGrades {
    // Keyed by the main world's camera entity, which is also what a render view names in its
    // camera field.
    std::map<engine::Entity, Grade> by_camera;
};

// Holds just the sampler; the pipelines themselves live in the shared cache. The presence of this
// resource tells init_pipelines that its work is done.
struct GradePipelines {
    gpu::Sampler nearest;
};

// One graded view's twin texture and uniform.
struct ViewGrade {
    gpu::Texture twin;
    // Both are views of twin and must be replaced or swapped together with it. twin_unorm is
    // filled only for RGBA8Srgb images.
    gpu::TextureView twin_view, twin_unorm;
    gpu::Buffer params;
};
struct GradeTextures {
    std::map<engine::Entity, ViewGrade> views;
};

inline const engine::Label kNode{NODE.data()};

// The target format is the only thing that varies, so the cache holds one grade pipeline per
// format. No vertex input is described; the shared full-screen vertex shader supplies the
// positions.
gpu::PipelineDesc pass_desc(gpu::Format fmt) {
    gpu::PipelineDesc d;
    d.label = "skarrow_grade";
    d.vs.path = std::string(render::shaders::fullscreen_vertex);
    d.fs.path = std::string(SHADER);
    d.cull = gpu::Cull::None;
    d.targets = {gpu::ColorTarget{fmt}};
    return d;
}

void attach(engine::Commands commands,
            engine::Query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>, engine::With<engine::Camera3d>,
                          engine::Without<Grade>>
                cameras) {
    // The query skips cameras that already have a Grade, so running each frame never resets a
    // fade. A new camera starts at amount 0 and fades in when the grade is on.
    for (auto [e] : cameras) commands.entity(e).insert(Grade{});
}

void toggle(engine::Res<input::Actions> actions, engine::ResMut<GradeOn> on) {
    if (actions->toggle_grade) on->on = !on->on;
}

void drive(engine::Res<engine::RealTime> time, engine::Res<GradeOn> on, engine::Query<engine::Mut<Grade>> grades) {
    const float dt = time->delta_secs();
    for (auto [g] : grades) {
        Grade next = g.get();
        next.amount = ease(next.amount, on->on, dt);
        // Once ease has reached its target it returns the same amount, so a settled grade is no
        // longer written.
        g.set_if_neq(next);
    }
}

// Runs in the render world and copies the grades out of the main world, so the later render steps
// need not touch it.
void extract(engine::World& rw) {
    const auto* mw = rw.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    auto& ex = rw.init_resource<ExtractedGrades>();
    // Cleared first, so a camera that was despawned or lost its Grade is no longer graded.
    ex.by_camera.clear();
    for (auto [e, g] : mw->world->query<engine::Entity, const Grade&>()) ex.by_camera.emplace(e, g);
}

void init_pipelines(engine::World& rw) {
    if (rw.res<GradePipelines>()) return;
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    // Without a device no sampler is made, and run_grade then leaves images as they are.
    if (!dev) return;
    gpu::SamplerDesc s;
    s.mag_linear = s.min_linear = false;
    rw.insert_resource(GradePipelines{dev->device.sampler(s)});
}

// The format the pass writes: 8-bit sRGB images are graded on their stored bytes.
gpu::Format pass_format(gpu::Format main) { return main == gpu::Format::RGBA8Srgb ? gpu::Format::RGBA8 : main; }

// Gives each graded 3-D view a twin texture and a uniform buffer before the graph runs. Entries
// still in use are moved from the old map into kept; replacing the old map at the end frees those
// of cameras that are gone.
void prepare(engine::World& rw) {
    auto* ex = rw.res<ExtractedGrades>();
    auto* targets = rw.res<render::ViewTargets>();
    auto* views = rw.res<render::ExtractedViews>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto& textures = rw.init_resource<GradeTextures>();
    if (!ex || !targets || !views || !dev) return;
    std::map<engine::Entity, ViewGrade> kept;
    for (const auto& v : views->views) {
        if (v.graph != render::Graph::Core3d || !ex->by_camera.count(v.camera)) continue;
        auto t = targets->targets.find(v.camera);
        if (t == targets->targets.end() || !t->second.main_tex.valid()) continue;
        const render::ViewTarget& vt = t->second;
        ViewGrade vg;
        if (auto old = textures.views.find(v.camera); old != textures.views.end()) vg = std::move(old->second);
        gpu::Device& d = dev->device;
        const gpu::TextureDesc want = vt.main_tex.desc();
        // The twin must match the image in size and format because the two change places. A resize
        // therefore rebuilds it, while an unchanged view keeps its textures from frame to frame.
        if (!vg.twin.valid() || vg.twin.desc().w != want.w || vg.twin.desc().h != want.h || vg.twin.desc().fmt != want.fmt) {
            gpu::TextureDesc td = want;
            // After the swap this texture is the view's main image, hence the label.
            td.label = "view main";
            auto tex = d.texture(td);
            // The view is asked for only when the texture exists; otherwise a placeholder error
            // keeps both results the same type, and the warning below reports the texture's own
            // error.
            auto view = tex ? d.view(*tex) : engine::Result<gpu::TextureView>(engine::fail("no texture"));
            if (!tex || !view) {
                engine::log::warn(engine::log::Target{"quarnel_app::skarrow"}, "skarrow: the grade's texture was not made: {}",
                                  (tex ? view.error() : tex.error()).to_string());
                // Nothing goes into kept, so run_grade passes this camera by and its image stays
                // ungraded; the next frame tries again.
                continue;
            }
            vg.twin = std::move(*tex);
            vg.twin_view = std::move(*view);
            // The old raw view belonged to the replaced texture, so it is dropped before a new one
            // is tried.
            vg.twin_unorm = {};
            if (td.fmt == gpu::Format::RGBA8Srgb)
                if (auto u = d.view(vg.twin, gpu::ViewDesc::unorm())) vg.twin_unorm = std::move(*u);
        }
        if (!vg.params.valid()) {
            // CopyDst is needed because draw uploads new values into the buffer each frame. The
            // buffer does not depend on the image size and so survives a resize.
            auto b = d.buffer("skarrow_grade_params", sizeof(Grade), gpu::Uniform | gpu::CopyDst);
            if (!b) continue;
            vg.params = std::move(*b);
        }
        kept[v.camera] = std::move(vg);
    }
    textures.views = std::move(kept);
}

// Grades one view in its turn in the graph. If a resource, the camera's grade or its twin is
// absent it returns early and the view's image passes on unchanged.
void run_grade(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& t, engine::World& rw) {
    auto* ex = rw.res<ExtractedGrades>();
    auto* textures = rw.res_mut_untracked<GradeTextures>();
    auto* pl = rw.res_mut_untracked<GradePipelines>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    if (!ex || !textures || !pl || !cache || !dev) return;
    auto g = ex->by_camera.find(view.camera);
    auto it = textures->views.find(view.camera);
    if (g == ex->by_camera.end() || it == textures->views.end()) return;
    ViewGrade& vg = it->second;
    // With the raw views on both sides the shader reads and writes the stored sRGB bytes without
    // conversion, which is why pass_format names the plain 8-bit format for such images.
    const bool stored = t.main_fmt == gpu::Format::RGBA8Srgb && t.main_unorm_view.valid() && vg.twin_unorm.valid();
    const gpu::TextureView& src = stored ? t.main_unorm_view : t.main_view;
    const gpu::TextureView& dst = stored ? vg.twin_unorm : vg.twin_view;
    // The swap must wait for a successful draw; after a failure the twin holds no graded picture
    // and the view has to keep its own.
    if (!draw(dev->device, enc, *cache, src, dst, pass_format(t.main_fmt), pl->nearest, vg.params, g->second)) return;
    // Texture and views change places as a set, since each view belongs to its texture. Later
    // nodes then read the graded image, and no copy back is needed.
    std::swap(t.main_tex, vg.twin);
    std::swap(t.main_view, vg.twin_view);
    std::swap(t.main_unorm_view, vg.twin_unorm);
}

struct GradeNode final : render::ViewNode {
    void run(gpu::Encoder& enc, const render::ExtractedView& v, render::ViewTarget& t, engine::World& rw) override {
        run_grade(enc, v, t, rw);
    }
};

void add_render_side(engine::App& app) {
    engine::SubApp* r = app.render_app();
    // An app without a render side still gets the main-world systems; only the pass is left out.
    if (!r) return;
    engine::World& rw = r->world();
    rw.init_resource<ExtractedGrades>();
    rw.init_resource<GradeTextures>();
    r->add_systems(engine::ExtractSchedule, engine::system<&extract>("skarrow::grade::extract"));
    r->add_systems(engine::RenderStartup, engine::system<&init_pipelines>("skarrow::grade::init_pipelines"));
    r->add_systems(engine::Render, engine::system<&prepare>("skarrow::grade::prepare").in_set(render::PrepareResources));
    // The graph must already exist, so the render plug-in has to be added before this one;
    // otherwise no node is added and nothing is graded.
    auto* graph = rw.res_mut_untracked<render::RenderGraph>();
    if (!graph) return;
    graph->add_node(render::Graph::Core3d, kNode, std::make_unique<GradeNode>());
    // The edges place the node after tone mapping, so it works on display-range colour, and before
    // the end of post-processing.
    graph->add_edges(render::Graph::Core3d, {render::node3d::Tonemapping, kNode, render::node3d::EndPost});
}

}  // namespace detail

bool draw(gpu::Device& device, gpu::Encoder& enc, gpu::PipelineCache& cache, const gpu::TextureView& src,
          const gpu::TextureView& dst, gpu::Format fmt, const gpu::Sampler& sampler, gpu::Buffer& params, const Grade& grade) {
    // The cache gives the same id for the same description, so asking every frame costs a look-up.
    const gpu::PipelineId id = cache.queue(detail::pass_desc(fmt));
    // A newly queued pipeline is processed at once, so the grade need not wait for a later frame.
    // If it still cannot be had, get returns null and the caller keeps the ungraded image.
    if (cache.state(id) == gpu::PipelineState::Queued) cache.process();
    const gpu::Pipeline* p = cache.get(id);
    if (!p) return false;
    std::array<std::uint8_t, sizeof(Grade)> bytes{};
    // The struct is uploaded byte for byte, so its field order and its 16 bytes must match the
    // shader's uniform block.
    std::memcpy(bytes.data(), &grade, sizeof(Grade));
    // Uploaded before the pass begins, so a failure here returns with no pass left open. Each view
    // has its own buffer, so cameras at different stages of a fade do not overwrite one another.
    if (auto r = device.queue().write_buffer(params, 0, bytes); !r) {
        engine::log::warn(engine::log::Target{"quarnel_app::skarrow"}, "skarrow: {}", r.error().to_string());
        return false;
    }
    const gpu::BindGroup group{{
        gpu::BindEntry{0, &src},
        gpu::BindEntry{0, &sampler},
        gpu::BindEntry{0, gpu::BufferBinding{&params, {0, sizeof(Grade)}, false, false}},
    }};
    gpu::ColorAttachment ca{&dst, nullptr, std::nullopt};
    auto pass = enc.begin_pass("skarrow_grade", {&ca, 1});
    if (!pass) {
        engine::log::warn(engine::log::Target{"quarnel_app::skarrow"}, "skarrow: {}", pass.error().to_string());
        return false;
    }
    pass->set_pipeline(*p);
    pass->set_bind_group(0, group);
    // Three vertices make a single triangle that covers the whole target.
    pass->draw(3);
    enc.end_pass(*pass);
    return true;
}

bool starts_on() { return !quarnel_app::switches::grade.equals("0"); }

float ease(float amount, bool on, float dt) {
    const float target = on ? 1.0f : 0.0f;
    // The exponential makes the fade independent of frame rate: two steps of 0.05 s end where one
    // of 0.1 s does. At 1/60 s k is about 0.18, and after 0.25 s some 95 percent of the way is
    // done. However long the frame, k stays below or at 1, so the amount never overshoots.
    const float k = 1.0f - std::exp(-12.0f * dt);
    amount += (target - amount) * k;
    // The curve alone only creeps toward its target; the snap ends it, after about 0.58 s for a
    // full fade, and lets drive stop writing.
    if (std::abs(amount - target) < 0.001f) amount = target;
    return amount;
}

void plugin(engine::App& app) {
    const bool on = starts_on();
    detail::add_render_side(app);
    app.insert_resource(GradeOn{on});
    // Chained so that a switch made by toggle already moves the fade in the same frame's drive.
    app.add_systems(engine::Update, engine::group(make_attach(), make_toggle(), make_drive()).chain());
}

engine::SystemConfigs make_attach() { return engine::system<&detail::attach>("skarrow::grade::attach"); }
engine::SystemConfigs make_toggle() { return engine::system<&detail::toggle>("skarrow::grade::toggle"); }
engine::SystemConfigs make_drive() { return engine::system<&detail::drive>("skarrow::grade::drive"); }

}  // namespace quarnel_app::skarrow::grade
