/*
 * Turns a fixed table of names and maker functions into the plug-in group that runs the world
 * renderer. WorldPlugins walks the table and calls each maker, so the row order is the order the
 * members join in: shaders and material stores ahead of what draws with them, WorldFoundation
 * ahead of the members that read its resources. WorldFoundation fills the world with defaults,
 * lets environment switches adjust some of them, and registers share_light_buffer for start-up.
 * The two parse functions turn switch texts into numbers and give none for text they refuse, in
 * which case the foundation inserts no resource for that switch. A small quit plug-in stands apart
 * from the group at the end.
 */
#include "quarnel_world/world_plugins.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/frame_pace.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/lane/ground_fx.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/layout_keys.hpp"
#include "quarnel_world/lighting/entity_shade/plugin.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/interior/plugin.hpp"
#include "quarnel_world/lighting/plugin.hpp"
#include "quarnel_world/liquid/liquid.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/material_store.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/plugin.hpp"
#include "quarnel_world/modkeys.hpp"
#include "quarnel_world/particles/sim.hpp"
#include "quarnel_world/placements/census.hpp"
#include "quarnel_world/ribbons/sim.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/static_gx/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/plugin.hpp"
#include "quarnel_world/terrain/wdl.hpp"
#include "quarnel_world/terrain/world_art.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/water_fx/plugin.hpp"
#include "quarnel_world/weather/state.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/plugin.hpp"

namespace quarnel_world::world_plugins {

namespace {

// Without arguments, an instantiation has the exact signature of Member::make and can stand in the
// table as a plain function pointer. P must be default constructible, and each call hands the
// caller a new instance.
template <class P>
std::unique_ptr<engine::Plugin> make() {
    return std::make_unique<P>();
}

// F is a template argument and only the name is passed at run time. Since Member::make takes no
// arguments, each function plug-in needs one of the small makers below to bind its name.
template <void (*F)(engine::App&)>
std::unique_ptr<engine::Plugin> make_fn(std::string_view name) {
    // FnPlugin gets a string of its own, built from the view, so the name does not depend on the
    // caller's text.
    return std::make_unique<engine::FnPlugin>(std::string(name), F);
}

std::unique_ptr<engine::Plugin> make_shaders() { return make_fn<&shaders::plugin>("quarnel_world::shaders::plugin"); }

// The terrain and model materials join right after the shader library they draw with, ahead of
// every member that makes or caches them; the terrain and model plug-ins add the same stores when
// they are added without the group.
std::unique_ptr<engine::Plugin> make_terrain_material() {
    // The store is a template over the material extension, so the terrain and model stores are
    // separate instantiations and need separate names.
    return make_fn<&add_material_store<quarnel_assets::materials::TerrainExtension>>(
        "quarnel_world::world_plugins::terrain_material");
}
std::unique_ptr<engine::Plugin> make_model_material() {
    return make_fn<&add_material_store<quarnel_assets::materials::GameModelExt>>(
        "quarnel_world::world_plugins::model_material");
}

std::unique_ptr<engine::Plugin> make_frame_pace() {
    return make_fn<&frame_pace::plugin>("quarnel_world::frame_pace::plugin");
}

// The engine's animation player drives the rigs: it joins with whichever rig member comes first,
// so the rig work can order itself after it.
template <void (*F)(engine::App&)>
void with_animation(engine::App& app) {
    // Five makers go through this wrapper. In table order billboard is the first of them, so its
    // build adds the player, and rig_palette, rig_anim, mat_anim_table and doodad_anim then find
    // it present. The check also respects a player the application added itself. The player has to
    // be added before F runs, because F may order its systems against it.
    if (!app.is_plugin_added<engine::AnimationPlugin>()) app.add_plugin(engine::AnimationPlugin{});
    F(app);
}
std::unique_ptr<engine::Plugin> make_billboard() {
    return make_fn<&with_animation<&billboard::plugin>>("quarnel_world::billboard::plugin");
}
std::unique_ptr<engine::Plugin> make_rig_palette() {
    return make_fn<&with_animation<&rig_palette::plugin>>("quarnel_world::rig_palette::plugin");
}
std::unique_ptr<engine::Plugin> make_rig_anim() {
    return make_fn<&with_animation<&rig_anim::plugin>>("quarnel_world::rig_anim::plugin");
}
std::unique_ptr<engine::Plugin> make_mat_anim_table() {
    return make_fn<&with_animation<&mat_anim_table::plugin>>("quarnel_world::mat_anim_table::plugin");
}
std::unique_ptr<engine::Plugin> make_doodad_anim() {
    return make_fn<&with_animation<&doodad_anim::plugin>>("quarnel_world::doodad_anim::plugin");
}

std::unique_ptr<engine::Plugin> make_instance_tint() { return make_fn<&model_mat::instance_tint_plugin>("quarnel_world::instance_tint::plugin"); }
std::unique_ptr<engine::Plugin> make_model_fade() { return make_fn<&model_mat::model_fade_plugin>("quarnel_world::model_fade::plugin"); }
std::unique_ptr<engine::Plugin> make_model_render() { return make_fn<&model_mat::model_render_plugin>("quarnel_world::model_render::plugin"); }
std::unique_ptr<engine::Plugin> make_zfill() { return make_fn<&model_mat::zfill_plugin>("quarnel_world::zfill::plugin"); }
std::unique_ptr<engine::Plugin> make_straddle() { return make_fn<&model_mat::straddle_plugin>("quarnel_world::straddle::plugin"); }
std::unique_ptr<engine::Plugin> make_ground_fx() {
    return make_fn<&lane::ground_fx::plugin>("quarnel_world::lane::ground_fx::plugin");
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference and the
// names, which view string literals, stay valid. Rows are position dependent: moving a member
// above the shaders, the material stores or WorldFoundation makes it build before the things it
// relies on.
const std::vector<Member>& members() {
    static const std::vector<Member> table = {
        {"shaders::plugin", make_shaders},
        {"materials::TerrainExtension material", make_terrain_material},
        {"materials::GameModelExt material", make_model_material},
        {"collision plug-ins (no simulation)", make<collision::CollisionPlugin>},
        {"world_plugins::WorldFoundation", make<WorldFoundation>},
        {"schedule::SchedulePlugin", make<schedule::SchedulePlugin>},
        {"interact::InteractPlugin", make<wmo_portal::pick::InteractPlugin>},
        {"billboard::BillboardPlugin", make_billboard},
        {"ground_fx::plugin", make_ground_fx},
        {"frame_pace::plugin", make_frame_pace},
        {"rig_palette::plugin", make_rig_palette},
        {"rig_anim::plugin", make_rig_anim},
        {"instance_tint::plugin", make_instance_tint},
        {"mat_anim_table::plugin", make_mat_anim_table},
        {"model_fade::plugin", make_model_fade},
        {"model_render::plugin", make_model_render},
        {"zfill::plugin", make_zfill},
        {"straddle::plugin", make_straddle},
        {"art_scope::ArtScopePlugin", make<terrain::ArtScopePlugin>},
        {"assets::AssetPlugin", make<terrain::WorldArtPlugin>},
        {"world_map::WorldMapPlugin", make<terrain::WorldMapPlugin>},
        {"lighting::LightingPlugin", make<lighting::LightingPlugin>},
        {"sky::SkyPlugin", make<sky::SkyPlugin>},
        {"skybox::SkyboxPlugin", make<skybox::SkyboxPlugin>},
        {"clouds::CloudsPlugin", make<clouds::CloudsPlugin>},
        {"weather::WeatherPlugin", make<weather::WeatherPlugin>},
        {"sun::SunPlugin", make<sun::SunPlugin>},
        {"interior::InteriorPlugin", make<lighting::interior::InteriorPlugin>},
        {"entity_shade::EntityShadePlugin", make<lighting::entity_shade::EntityShadePlugin>},
        {"view::ViewPlugin", make<view::ViewPlugin>},
        {"wmo_portal::WmoPortalPlugin", make<wmo_portal::WmoPortalPlugin>},
        {"exterior_cull::ExteriorCullPlugin", make<wmo_portal::exterior_cull::ExteriorCullPlugin>},
        {"doodad_anim::DoodadAnimPlugin", make_doodad_anim},
        {"clutter::ClutterPlugin", make<terrain::ClutterPlugin>},
        {"wdl::WdlPlugin", make<terrain::WdlPlugin>},
        {"liquid::LiquidPlugin", make<liquid::LiquidPlugin>},
        {"particles::ParticlePlugin", make<particles::ParticlePlugin>},
        {"water_fx::WaterFxPlugin", make<water_fx::WaterFxPlugin>},
        {"ffx_glow::FfxGlowPlugin", make<ffx_glow::FfxGlowPlugin>},
        {"ribbons::RibbonPlugin", make<ribbons::RibbonPlugin>},
        {"modkeys::ModKeysPlugin", make<modkeys::ModKeysPlugin>},
        {"layout_keys::LayoutKeysPlugin", make<layout_keys::LayoutKeysPlugin>},
        {"terrain_stream::TerrainPlugin", make<terrain::TerrainPlugin>},
    };
    return table;
}

engine::PluginGroupBuilder WorldPlugins() {
    engine::PluginGroupBuilder group("quarnel_world::WorldPlugins");
    // The makers run here, on every call, so two groups never share plug-in instances.
    for (const auto& m : members()) group.add(m.make());
    return group;
}

// The caller divides one second by the result, so everything that would spoil that division is
// refused here. A text of "50" gives 50 and a step of 20 milliseconds; "0", "-5" and text that is
// no number give none.
std::optional<double> parse_phys_hz(std::string_view s) {
    const auto parsed = quarnel_bytes::decimal_float<double>(s);
    if (!parsed) return std::nullopt;
    const double v = *parsed;
    // The comparison is written as a negation so that NaN, for which every comparison is false, is
    // refused along with zero and negative rates. Infinity passes the first test and needs the
    // second, as it would make a step of zero length.
    if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads whole mebibytes and returns bytes: "64" becomes 64 shifted left by 20, which is 67108864.
// Empty text, a lone "+", a minus sign, spaces and units such as "64MB" all give none.
std::optional<uint64_t> parse_upload_budget(std::string_view s) {
    // std::from_chars does not accept a leading plus, so one is taken off first. A second plus is
    // left in place and makes the parse fail.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping before the end of the text counts as a failure too; otherwise "64MB" would be read
    // as 64.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    // A budget beyond 2^64 bytes is no budget at all; saturate instead of dropping the high bits.
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    // The largest value that survives the shift is 2^44 - 1, or 17592186044415. One more would
    // push its only set bit out of the 64 and leave 0, so from there on the result is the maximum.
    return v > (max >> 20) ? max : v << 20;
}

// Runs once, at start-up, and is not retried, so both sides must exist by then. That is why the
// foundation orders it after AssetSet.
bool share_light_buffer(engine::World& w) {
    auto* assets = w.res_mut_untracked<quarnel_assets::WorldAssets>();
    const auto* shared = w.res<lighting::global_light::SharedLight>();
    // A missing resource, an empty shared buffer or a buffer already handed over ends the call
    // without a write. A second call with the same buffer therefore returns false, which means
    // nothing changed, not that the buffer is missing.
    if (!assets || !shared || !shared->buffer || assets->light_buffer == shared->buffer) return false;
    assets->light_buffer = shared->buffer;
    return true;
}

// Settings go in first and systems follow. Switches are read while the plug-in builds, so changing
// the environment later has no effect on the choices made here.
void WorldFoundation::build(engine::App& app) {
    auto& w = app.world();
    w.insert_resource(collision::SubstepCount{1});
    // Gravity acts along negative Y, the engine's down axis, not along the Z axis that game
    // coordinates use for height.
    w.insert_resource(collision::Gravity{{0.0f, -19.291105f, 0.0f}});
    w.init_resource<view::ViewDistance>();
    w.init_resource<view::MsaaSetting>();
    w.init_resource<view::MsaaFormats>();
    // Its default is the environment's filter; a value the application inserted first is kept.
    if (!w.has_resource<quarnel_assets::TexFilterSetting>()) w.insert_resource(quarnel_assets::TexFilterSetting::from_env());
    app.add_plugin(view::MsaaSupportPlugin{});
    w.init_resource<view::Viewer>();
    w.init_resource<dev_state::DebugState>();
    dev_state::add_count_still_inputs(app);
    w.init_resource<collision::ColliderEpoch>();
    w.init_resource<collision::MoverTraceExclusions>();
    collision::add_track_collider_removals(app);
    // The default is to insert this; it is the presence of the switch that leaves it out.
    if (!quarnel_world::switches::phys_preprop.present())
        w.insert_resource(collision::TransformSync{false, true, true, true});
    // Two conditions guard the insert, so an absent switch and a refused text end alike, with no
    // FixedTimestep from here. The inner test also keeps the division away from zero.
    if (auto text = quarnel_world::switches::phys_hz.var())
        if (auto hz = parse_phys_hz(*text)) w.insert_resource(FixedTimestep{engine::duration_from_secs(1.0 / *hz)});
    // These equal the struct's own defaults, so inserting them changes no value but makes the
    // resource exist for whoever looks it up.
    w.insert_resource(StaticTransformOptimizations{1.0f, true});
    // The static-geometry pass, which model assembly hands never-moving parts to.
    app.add_plugin(static_gx::StaticGxPlugin{});
    // The switch is asked once, here. When it is off the system is not scheduled at all, so it
    // costs nothing per frame.
    if (placements::census::census_enabled())
        app.add_systems(engine::Update, engine::system<&placements::census::log_merge_census>());
    // Without a readable budget no limit is inserted from here, which differs from a text of "0":
    // that one inserts a budget of zero bytes.
    if (auto text = quarnel_world::switches::upload_budget.var())
        if (auto bytes = parse_upload_budget(*text)) w.insert_resource(engine::render::RenderAssetBytesPerFrame{*bytes});
    // Indirect drawing is opt-in: the marker that forbids it for every view goes in unless the
    // switch is present.
    if (!quarnel_world::switches::indirect.present()) w.insert_resource(NoIndirectDrawing{});
    // The world assets open in start-up; the lighting made the light buffer when the app finished.
    app.add_systems(engine::Startup, engine::system<&share_light_buffer>().after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_world::world_plugins

namespace quarnel_world::mac_quit {

namespace {
// On this platform the window's close already is the quit path: nothing to route.
void route_quit_through_window_close() {}
}  // namespace

// The registered system has an empty body, so the plug-in can be added on this platform without
// changing how the window closes.
void MacQuitPlugin::build(engine::App& app) {
    app.add_systems(engine::Startup, engine::system<&route_quit_through_window_close>());
}

}  // namespace quarnel_world::mac_quit
