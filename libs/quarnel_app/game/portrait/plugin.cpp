#include "quarnel_app/game/portrait/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/portrait/booth/turn.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/create_test.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/game/portrait/dressup_booth.hpp"
#include "quarnel_app/game/portrait/gating.hpp"
#include "quarnel_app/game/portrait/glue_char.hpp"
#include "quarnel_app/game/portrait/glue_scene.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/panes.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/game/portrait/stable.hpp"
#include "quarnel_app/game/portrait/test_bake.hpp"
#include "quarnel_app/game/portrait/trace.hpp"
#include "quarnel_app/game/portrait/unit_portraits.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {

namespace {

// The world's material-track sampling; known by name even in an app without the world's systems.
const engine::SetLabel kSampleMatAnim = engine::declare_set("sample_mat_anim");

// The warm-up pass's maker of its booth view: the camera is alive when the maker returns.
pipe_warm::WarmView make_warm_booth(engine::World& w) {
    // The queue is local, so whatever is recorded through `commands` has to be applied before this
    // function returns.
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    // The image store is created if the world has none yet, so the maker does not depend on
    // another plugin having added it.
    const WarmBooth booth = spawn_warm_booth(commands, w.init_resource<engine::Assets<engine::Image>>());
    // Runs the recorded commands now. Without this the returned camera id would name an entity
    // whose commands were never carried out.
    queue.apply(w);
    return {booth.camera, booth.layers};
}

}  // namespace

void PortraitPlugin::build(engine::App& app) {
    // 1. What the interface and the party portraits read, and the half-rate switch.
    app.init_resource<PortraitImages>();
    app.init_resource<PortraitBakes>();
    app.init_resource<PaneRate>();
    // 2. The half-rate setting.
    app.add_observer("quarnel_app::portrait::on_cvar", &on_cvar);
    // 3. The per-window requests, the pre-game and dressing-room requests and bakes, the registry.
    app.init_resource<PaperDollBooth>();
    // The pane systems take their requests as plain Res, not as an Option, so every request type
    // must exist before the first Update, even while its window has asked for nothing.
    app.init_resource<InspectBooth>();
    app.init_resource<PetDollBooth>();
    app.init_resource<StableBooth>();
    app.init_resource<StableStandIn>();
    app.init_resource<glue_booth::GluePreview>();
    app.init_resource<glue_booth::GluePreviewBake>();
    app.init_resource<glue_booth::GluePetBake>();
    app.init_resource<dressup::DressUpPreview>();
    app.init_resource<dressup::DressUpBake>();
    // One registry serves all the pane systems, which each ask for write access to it.
    app.init_resource<Booths>();
    app.init_resource<BoothPanes>();
    // The panes can do without this resource and then use its default value; registering it gives
    // them one value to share.
    app.init_resource<GxAspect>();
    // Starts with two empty rigs: no light buffer and no cached variants. In that state
    // BoothRig::variant returns the base material and caches nothing, so no entry has to be thrown
    // away when the buffers arrive.
    app.init_resource<light::BoothLight>();
    // 4. The booths.
    app.add_systems(engine::Startup, engine::system<&setup_booths>("quarnel_app::portrait::setup_booths"));
    // 5. Variant reaping and the window aspect.
    app.add_systems(engine::Update, engine::system<&light::reap_dead_variants>("quarnel_app::portrait::light::reap_dead_variants"));
    // No order is given here between this system, the reaper and the chain below, so a changed
    // aspect may reach the panes a frame later.
    app.add_systems(engine::Update, engine::system<&feed_gx_aspect>("quarnel_app::portrait::feed_gx_aspect"));
    // 6. The booth chain: revisions first, gating last, the booth systems between them.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&bump_model_revision>("quarnel_app::portrait::bump_model_revision"),
                                  engine::system<&test_bake::sync_test_portraits>("quarnel_app::portrait::test_bake::sync_test_portraits"),
                                  engine::system<&sync_portraits>("quarnel_app::portrait::sync_portraits"),
                                  engine::system<&sync_paperdoll>("quarnel_app::portrait::sync_paperdoll"),
                                  engine::system<&sync_inspect_booth>("quarnel_app::portrait::sync_inspect_booth"),
                                  engine::system<&sync_petdoll_booth>("quarnel_app::portrait::sync_petdoll_booth"),
                                  engine::system<&sync_stable_standin>("quarnel_app::portrait::sync_stable_standin"),
                                  engine::system<&sync_stable_booth>("quarnel_app::portrait::sync_stable_booth"),
                                  engine::system<&glue_booth::sync_glue_scene>("quarnel_app::portrait::glue_booth::sync_glue_scene"),
                                  engine::system<&glue_booth::sync_glue_booth>("quarnel_app::portrait::glue_booth::sync_glue_booth"),
                                  engine::system<&glue_booth::sync_glue_ffx>("quarnel_app::portrait::glue_booth::sync_glue_ffx"),
                                  engine::system<&glue_booth::pillarbox_glue_scene>("quarnel_app::portrait::glue_booth::pillarbox_glue_scene"),
                                  engine::system<&glue_booth::sync_glue_pet>("quarnel_app::portrait::glue_booth::sync_glue_pet"),
                                  engine::system<&dressup::sync_dressup_booth>("quarnel_app::portrait::dressup::sync_dressup_booth"),
                                  engine::system<&booth::drive_booth_turn>("quarnel_app::portrait::booth::drive_booth_turn"),
                                  engine::system<&gate_booth_cameras>("quarnel_app::portrait::gate_booth_cameras"))
                        .chain());
    // 7. Booth cards face their cameras; part alpha follows the sampled material tracks.
    app.add_systems(engine::Update, engine::system<&booth::face_booth_billboards>("quarnel_app::portrait::booth::face_booth_billboards"));
    // Ordered after the sampling, or the alpha pushed to the booth parts could be the one sampled
    // in the frame before.
    app.add_systems(engine::Update, engine::system<&booth::push_booth_mat_alpha>("quarnel_app::portrait::booth::push_booth_mat_alpha")
                                        .after(kSampleMatAnim));
    // 9. The creation test driver, the booth dump and the pose trace.
    app.add_systems(engine::Update, engine::system<&glue_booth::drive_create_test>("quarnel_app::portrait::glue_booth::drive_create_test"));
    // This system and the two beside it are outside the chain and have no order set, so they may
    // run before or after the booths were synced in the same frame.
    app.add_systems(engine::Update, engine::system<&test_bake::dump_booth_target>("quarnel_app::portrait::test_bake::dump_booth_target"));
    app.add_systems(engine::Update, engine::system<&log_booth_pose>("quarnel_app::portrait::log_booth_pose"));
    // The warm-up pass's booth.
    app.world().init_resource<pipe_warm::WarmViewMakers>().booth = &make_warm_booth;
}

// Each missing piece ends the function early and without an error, so an app that draws nothing
// can still use the plugin.
void PortraitPlugin::finish(engine::App& app) {
    engine::SubApp* render = app.render_app();
    // An app without a render sub-app stops here, and neither the booth lights nor SceneDevice are
    // set up by this function.
    if (!render) return;
    // The device lives in the render world, not in the main one. SceneDevice below keeps only its
    // address, so this resource must stay in place for as long as the pre-game scene uses it.
    auto* device = render->world().res_mut<engine::render::RenderDevice>();
    if (!device) return;
    // This is the same resource the booth systems take as ResMut, so the lights made below reach
    // them without being inserted again.
    auto& light = app.world().init_resource<light::BoothLight>();
    auto& mirrors = app.world().init_resource<quarnel_world::rig_palette::RigPaletteMirrors>();
    // Works on the main world's resources with the render world's device, which is why it can only
    // run after both checks above.
    make_booth_lights(device->device, light, mirrors);
    // The pre-game scene makes its own light buffer on its first build.
    app.world().insert_resource(glue_booth::SceneDevice{&device->device});
}

}  // namespace quarnel_app::portrait
