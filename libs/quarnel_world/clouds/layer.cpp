/*
 * Puts the computed cloud image into the scene. Startup creates the image, the material and the
 * dome entity, and stores the handles in a resource. During updates one system feeds lighting and
 * underwater state to the kernel and copies changed pixels into the image asset, while another
 * hides or shows the dome; a later one centres the dome on the camera. Systems that find a
 * resource or the single dome missing mostly return quietly, so the order of creation matters more
 * than error handling.
 */
#include "quarnel_world/clouds/layer.hpp"

#include <cassert>
#include <cstdio>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::clouds {

namespace loc = quarnel_assets::materials::location;
using engine::World;

namespace {

const engine::log::Target kLog{"quarnel_world::clouds"};
constexpr uint32_t kCloudUnit = 4;  // the cloud shader's texture unit

// Gives the dome only when exactly one exists, so the callers do nothing before setup or if there
// are several.
std::optional<engine::Entity> the_dome(World& w) {
    auto all = sky::entities_with<CloudDome>(w);
    if (all.size() != 1) return std::nullopt;
    return all[0];
}

CloudColours colours_of(const lighting::GameLighting& l) {
    CloudColours c;
    c.sun = l.cloud_colors[0];
    c.slope = l.cloud_colors[1];
    c.gbase = l.cloud_colors[2];
    c.bcc = l.storm;
    c.glow_dir = l.cloud_glow_dir;
    c.track = l.cloud_glow;
    return c;
}

// The eye's state on the previous frame, for the rebuild on surfacing.
struct WasUnderwater {
    bool value = false;
};

// Prints when the colours differ from those the kernel side has stored. It has to run before
// CloudCoverage::frame, which may store the new ones and hide the change.
void dump(const CloudCoverage& cover, float d, const CloudColours& c, bool surfaced) {
    // Static, so the switch is read on the first call and kept for the rest of the run.
    static const bool on = quarnel_world::switches::cloud_dump.set();
    if (!on) return;
    if (surfaced) std::fprintf(stderr, "[cloud] surfaced -> full rebuild (C %.3f)\n", d);
    if (cover.colours_stored && cover.stored_colours == c) return;
    std::fprintf(stderr,
                 "[cloud] C %.3f sun [%g, %g, %g] slope [%g, %g, %g] gbase [%g, %g, %g] bcc %.2f glow_dir %g %g %g track %.2f\n",
                 d, c.sun.x, c.sun.y, c.sun.z, c.slope.x, c.slope.y, c.slope.z, c.gbase.x, c.gbase.y, c.gbase.z, c.bcc,
                 c.glow_dir.x, c.glow_dir.y, c.glow_dir.z, c.track);
}

}  // namespace

std::string CloudExt::fragment() { return std::string(shaders::cloud); }

void CloudExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "cloud dome";
    sky::use_sky_vertex(d, layout);
    quarnel_assets::materials::require_attributes(d, layout, "cloud dome", {loc::position, loc::uv});
}

std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> CloudExt::textures() const { return {{kCloudUnit, image}}; }

// Copies the whole pixel buffer, not just the new band, so an upload that was refused is made up
// for by the next one that succeeds. Returns false and changes nothing while the layer or its
// image is absent.
bool upload(World& w, const CloudKernel& kernel) {
    const auto* layer = w.res<CloudLayer>();
    auto* images = w.res_mut_untracked<engine::Assets<engine::Image>>();
    if (!layer || !images) return false;
    const engine::Image* img = images->get(layer->image);
    if (!img) return false;
    // A cloud image that lost its pixels or changed size is a fault elsewhere; the sky keeps its
    // last clouds rather than the program stopping.
    if (!img->keep_cpu || img->data.size() != kernel.rgba.size()) {
        engine::log::error(kLog, "cpu-side cloud image: {} bytes held, {} expected{}", img->data.size(), kernel.rgba.size(),
                           img->keep_cpu ? "" : " (pixels not kept)");
        assert(!"cpu-side cloud image");
        return false;
    }
    // The size check above guarantees that this copy keeps the image at 128 * 128 * 4 = 65536
    // bytes.
    images->get_mut(layer->image)->data = kernel.rgba;
    // The returned pointer is dropped on purpose: the call is there to take mutable access to the
    // material along with its changed image.
    if (auto* mats = w.res_mut_untracked<engine::Assets<CloudMaterial>>()) mats->get_mut(layer->material);
    return true;
}

void setup_cloud_layer(World& w) {
    auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    auto* mats = w.res_mut<engine::Assets<CloudMaterial>>();
    if (!meshes || !images || !mats) return;
    // Plain RGBA8: the texels are already the gamma values the sky blends with.
    engine::Image img = engine::Image::solid(kSize, kSize, {0, 0, 0, 0}, engine::gpu::Format::RGBA8);
    img.desc.label = "clouds";
    // upload() refuses an image whose pixels are not kept on the CPU, so keep_cpu must stay set
    // for the clouds to appear. Until the first upload the image is fully transparent.
    img.keep_cpu = img.keep_gpu = true;
    const auto image = images->add(std::move(img));
    CloudMaterial m;
    m.base.base_color = glm::vec4(1.0f);
    m.base.unlit = true;
    // The eye sits inside the dome and looks at its inner side, so back faces must be drawn.
    m.base.cull_back = false;
    m.base.double_sided = true;
    m.base.alpha = engine::AlphaMode::Premultiplied;
    m.base.depth_bias = -600000;
    m.ext.image = image;
    const auto material = mats->add(std::move(m));
    w.spawn(engine::Mesh3d{meshes->add(cloud_dome_mesh())}, engine::MeshMaterial3d<CloudMaterial>{material}, engine::Transform{},
            engine::GlobalTransform{}, engine::Visibility::Inherited, CloudDome{});
    // The handles stored here are what upload() looks for; without this resource new pixels never
    // reach the image.
    w.insert_resource(CloudLayer{image, material});
}

// Runs one cloud step and uploads if the image changed. It does not look at the dome's visibility,
// so the coverage stays current for other readers while the dome is hidden.
void tick_clouds(World& w) {
    const auto* light = w.res<lighting::GameLighting>();
    // Fetched untracked because most frames change no pixels; the tracked fetch further down is
    // made only once frame() reports a change.
    auto* cover = w.res_mut_untracked<CloudCoverage>();
    if (!light || !cover) return;
    const auto* under = w.res<liquid::Underwater>();
    const bool now_under = under && under->value != liquid::Submersion::Dry;
    auto& was = w.init_resource<WasUnderwater>();
    // True for the single frame on which the eye goes from submerged to dry. A missing Underwater
    // resource counts as dry, and the stored state starts as dry, so the first frame cannot count
    // as surfacing.
    const bool surfaced = was.value && !now_under;
    was.value = now_under;
    const float d = light->cloud_density;
    const CloudColours colours = colours_of(*light);
    dump(*cover, d, colours, surfaced);
    const auto* time = w.res<engine::FrameTime>();
    // Without a clock the step is 0, so the band timer stands still and only full rebuilds or
    // capture recolours change the image.
    if (!cover->frame(time ? time->delta_secs() : 0.0f, d, colours, surfaced)) return;
    w.res_mut<CloudCoverage>();  // the glare reads a changed image
    upload(w, cover->kernel);
}

// Keeps the dome centred on the eye so that it cannot be approached. With no world camera, or more
// than one, it stays where it was.
void follow_cloud_dome(World& w) {
    auto dome = the_dome(w);
    if (!dome) return;
    size_t cameras = 0;
    for (auto [gt] : w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) {
        (void)gt;
        ++cameras;
    }
    // Comes before the camera lookup, whose result is used without a test of its own.
    if (cameras != 1) return;
    auto cam = sky::first_world_camera(w);
    engine::Transform t{cam->eye};
    // The dome's vertices are at distance 1, so the scale is their distance from the eye. A far
    // plane of 1000 gives 870, inside the clipping range; a camera without one gets 2610.
    t.scale = glm::vec3(cam->perspective_far ? 0.87f * *cam->perspective_far : 2610.0f);
    sky::place(w, *dome, t);
}

void apply_cloud_visibility(World& w) {
    auto dome = the_dome(w);
    if (!dome) return;
    const auto* debug = w.res<dev_state::DebugState>();
    const auto* weight = w.res<skybox::SkyboxWeight>();
    const auto* under = w.res<liquid::Underwater>();
    // Any one reason hides the dome, and a missing resource counts as no reason. The skybox has to
    // be almost fully in, above 0.99, so the clouds stay during its fade.
    const bool hide = (debug && debug->lighting.sky_off) || (weight && weight->value > 0.99f) ||
                      (under && under->value != liquid::Submersion::Dry);
    sky::set_if_changed(w, *dome, hide ? engine::Visibility::Hidden : engine::Visibility::Inherited);
}

void CloudsPlugin::build(engine::App& app) {
    // Adding the material plug-in is skipped if something else has already added it for CloudExt.
    if (!app.is_plugin_added<engine::ExtendedMaterialPlugin<CloudExt>>()) app.add_plugin(engine::ExtendedMaterialPlugin<CloudExt>{});
    app.init_resource<CloudCoverage>();
    app.add_systems(engine::Startup, engine::system<&setup_cloud_layer>().after(quarnel_assets::AssetSet));
    // Ordered after the submersion verdict so that surfacing is seen on the frame it happens; run
    // earlier, the rebuild could come a frame late.
    app.add_systems(engine::Update, engine::system<&tick_clouds>()
                                        .in_set(lighting::LightingConsumeSet)
                                        .after(liquid::SubmersionVerdict));
    // Reads both the skybox weight and the submersion state, hence the two orderings; otherwise it
    // could decide on the previous frame's values.
    app.add_systems(engine::Update, engine::system<&apply_cloud_visibility>()
                                        .after(skybox::SkyboxResolve)
                                        .after(liquid::SubmersionVerdict));
    app.add_systems(engine::PostUpdate, engine::system<&follow_cloud_dome>().in_set(billboard::BillboardPlace));
}

}  // namespace quarnel_world::clouds
