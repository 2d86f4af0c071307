/*
 * Builds the arena mode out of tables of named steps. Each table pairs a system's name with a
 * function that makes it; `Builder` turns a table into ordered or unordered system configs, and
 * the add functions attach those to the frame, start-up and phase schedules. Within a frame the
 * input stage comes first, the play chain and the screens both wait for it, and the overlays wait
 * for the screens. The phase decides whether the play chain runs, and phase changes stop or
 * release the virtual clock, reset the run and trigger the one-off work. Systems share state
 * through resources such as `Run`, `Selection` and the pending hits, inserted before any system is
 * added here.
 */
#include "quarnel_app/arena/skarrow/plugin.hpp"

#include <span>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/material_node.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/arena/skarrow/abilities.hpp"
#include "quarnel_app/arena/skarrow/auto.hpp"
#include "quarnel_app/arena/skarrow/cards.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/gamepad.hpp"
#include "quarnel_app/arena/skarrow/grade.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hazard.hpp"
#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_app/arena/skarrow/hud_layout.hpp"
#include "quarnel_app/arena/skarrow/hud_refresh.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/arena/skarrow/minimap.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/no_install.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/arena/skarrow/progress.hpp"
#include "quarnel_app/arena/skarrow/strings.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/arena/skarrow/update/check.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::skarrow {

namespace plugin::detail {

engine::SystemConfigs make_gather() { return engine::system<&input::gather>("skarrow::input::gather"); }
engine::SystemConfigs make_gather_gamepad() { return engine::system<&gamepad::gather_gamepad>("skarrow::gamepad::gather_gamepad"); }
engine::SystemConfigs make_spawn_enemies() { return engine::system<&enemies::spawn_enemies>("skarrow::enemies::spawn_enemies"); }
engine::SystemConfigs make_move_enemies() { return engine::system<&enemies::move_enemies>("skarrow::enemies::move_enemies"); }
engine::SystemConfigs make_tick_areas() { return engine::system<&abilities::tick_areas>("skarrow::abilities::tick_areas"); }
engine::SystemConfigs make_apply_hits() { return engine::system<&abilities::apply_hits>("skarrow::abilities::apply_hits"); }
// The empty angle brackets instantiate the template with its default arguments; without an
// instantiation there is no single function whose address could be taken.
engine::SystemConfigs make_cast_abilities() { return engine::system<&abilities::cast_abilities<>>("skarrow::abilities::cast_abilities"); }
engine::SystemConfigs make_hazards_draw() { return engine::system<&hazards::draw>("skarrow::hazards::draw"); }

}  // namespace plugin::detail

// Array order is run order, because `Builder::chain` links the steps as listed. The length is
// repeated in the extern declaration of plugin.hpp and both must change with the list: a length
// greater than the entries would compile and leave a trailing step with an empty name and a null
// maker.
const std::array<Step, 7> INPUT_CHAIN{{
    {"skarrow::hero::drop_stray_buttons", &hero::make_drop_stray_buttons},
    {"skarrow::input::gather", &plugin::detail::make_gather},
    {"skarrow::gamepad::gather_gamepad", &plugin::detail::make_gather_gamepad},
    {"skarrow::hero::aim_cursor", &hero::make_aim_cursor},
    {"skarrow::mobility::cast_mobility", &mobility::make_cast_mobility},
    {"skarrow::hero::drive_hero", &hero::make_drive_hero},
    {"skarrow::hero::place_camera", &hero::make_place_camera},
}};

// Casting and the lingering areas come before `apply_hits`, so a blow due this frame can land in
// this frame. The names are labels and need not match the maker's namespace:
// `skarrow::enemies::drop_loot` is made by `loot::make_drop_loot`, and `skarrow::hazards::tick` by
// `hero::make_hazards_tick`. Follow the maker to find the code.
const std::array<Step, 11> PLAY_CHAIN{{
    {"skarrow::enemies::spawn_enemies", &plugin::detail::make_spawn_enemies},
    {"skarrow::enemies::move_enemies", &plugin::detail::make_move_enemies},
    {"skarrow::abilities::cast_abilities", &plugin::detail::make_cast_abilities},
    {"skarrow::abilities::tick_areas", &plugin::detail::make_tick_areas},
    {"skarrow::abilities::apply_hits", &plugin::detail::make_apply_hits},
    {"skarrow::hazards::tick", &hero::make_hazards_tick},
    {"skarrow::hazards::draw", &plugin::detail::make_hazards_draw},
    {"skarrow::enemies::tick_marks", &loot::make_tick_marks},
    {"skarrow::enemies::drop_loot", &loot::make_drop_loot},
    {"skarrow::enemies::collect_gems", &loot::make_collect_gems},
    {"skarrow::hero::hero_vitals", &hero::make_hero_vitals},
}};

const std::array<Step, 2> REAPERS{{
    {"skarrow::enemies::reap_dead", &loot::make_reap_dead},
    {"skarrow::enemies::still_gems", &loot::make_still_gems},
}};

// `show_panels` stands last, so the roots are switched after the HUD and results texts have been
// refreshed in the same frame. `skarrow::hud::keys` and `skarrow::menu::refresh_menu_ui` are also
// looked up by name in `add_frame_systems`.
const std::array<Step, 19> SCREEN_CHAIN{{
    {"skarrow::hero::follow_map", &hero::make_follow_map},
    {"skarrow::hud::menu_preview", &hud::make_menu_preview},
    {"skarrow::hud::buttons", &hud::make_buttons},
    {"skarrow::hud::keys", &hud::make_keys},
    {"skarrow::hud::refresh_menu", &hud::make_refresh_menu},
    {"skarrow::menu::restore_pick", &menu::make_restore_pick},
    {"skarrow::menu::build_menu", &menu::make_build_menu},
    {"skarrow::menu::menu_clicks", &menu::make_menu_clicks},
    {"skarrow::menu::menu_keys", &menu::make_menu_keys},
    {"skarrow::menu::refresh_menu_ui", &menu::make_refresh_menu_ui},
    {"skarrow::cards::deal_cards", &cards::make_deal_cards},
    {"skarrow::cards::choose_card", &cards::make_choose_card},
    {"skarrow::cards::animate_cards", &cards::make_animate_cards},
    {"skarrow::hud::refresh_hud", &hud::make_refresh_hud},
    {"skarrow::hud::refresh_results", &hud::make_refresh_results},
    {"skarrow::hud::fill_icons", &hud::make_fill_icons},
    {"skarrow::hud::update_cooldown_sweeps", &hud::make_update_cooldown_sweeps},
    {"skarrow::hud::refresh_mobility", &hud::make_refresh_mobility},
    {"skarrow::hud::show_panels", &hud::make_show_panels},
}};

const std::array<Step, 8> OVERLAY_CHAIN{{
    {"skarrow::hud::apply_ui_scale", &hud::make_apply_ui_scale},
    {"skarrow::hud::fill_art", &hud::make_fill_art},
    {"skarrow::hud::xp_hover", &hud::make_xp_hover},
    {"skarrow::hud::icon_tooltip", &hud::make_icon_tooltip},
    {"skarrow::hud::hero_plate", &hud::make_hero_plate},
    {"skarrow::minimap::map_buttons", &minimap::make_map_buttons},
    {"skarrow::minimap::zone_text", &minimap::make_zone_text},
    {"skarrow::minimap::compose", &minimap::make_compose},
}};

const std::array<Step, 1> BAG_AFTER_KEYS{{{"skarrow::hud::refresh_loadout", &hud::make_refresh_loadout}}};
const std::array<Step, 1> AFTER_KEYS{{{"skarrow::hero::apply_equips", &hero::make_apply_equips}}};

namespace plugin::detail {
engine::SystemConfigs make_poll_line() { return engine::system<&update::poll_line>("skarrow::update::poll_line"); }
}  // namespace plugin::detail

const std::array<Step, 2> FREE{{
    {"skarrow::hero::daylight", &hero::make_daylight},
    {"skarrow::update::poll_line", &plugin::detail::make_poll_line},
}};

// Added without mutual order, so none of the three may rely on another having run.
const std::array<Step, 3> STARTUP{{
    {"skarrow::hud::setup_hud", &hud::make_setup_hud},
    {"skarrow::strings::load", &strings::make_load},
    {"skarrow::progress::restore", &progress::make_restore},
}};

const std::array<Step, 1> ENTER_LEVEL_UP{{{"skarrow::hud::roll_offer", &hud::make_roll_offer}}};
const std::array<Step, 1> EXIT_BAG{{{"skarrow::hud::dismiss_loadout", &hud::make_dismiss_loadout}}};
// At this point the finished run is still whole: `reset_run` clears it only on the later entry
// into Menu.
const std::array<Step, 1> ENTER_GAME_OVER{{{"skarrow::progress::record_run", &progress::make_record_run}}};

// The flag is tested first, so the switch is consulted only when the executable has not set
// `ACTIVE`.
bool active() { return ACTIVE.load() || quarnel_app::switches::skarrow.set(); }

// Stopping the virtual clock stops no system. Whatever must stand still in a phase needs a run
// condition as well, or must measure its progress with virtual time.
void pause(engine::ResMut<engine::VirtualTime> time) { time->pause(); }
void unpause(engine::ResMut<engine::VirtualTime> time) { time->unpause(); }

void reset_run(engine::Commands commands, engine::Query<engine::Entity, engine::With<RunEntity>> run_entities,
               engine::ResMut<Run> run, engine::ResMut<Selection> selection, engine::ResMut<Spawner> spawner,
               engine::ResMut<hits::PendingHits> pending) {
    // Each goes with its subtree: the model parts the entity display hangs under units and loot, the
    // ground models the spell visuals hang under areas. A run entity hung under another may have gone
    // with it already, and is then passed over quietly.
    std::vector<engine::Entity> gone;
    for (auto [e] : run_entities) gone.push_back(e);
    // The handles are copied out because the query is valid only while this system runs, whereas
    // the removal needs the whole `World` and happens when the commands are applied. Until then
    // the entities still exist, although the resources below have already been reset.
    commands.queue([gone = std::move(gone)](engine::World& w) {
        for (engine::Entity e : gone) engine::despawn_recursive(w, e);
    });
    *spawner = Spawner{};
    // A blow left in this list would carry over into the next run.
    pending->list.clear();
    // The serial stays, so a later run never hands out an earlier run's GUIDs.
    run->reset();
    // Only the revision moves; the choices themselves stay as they were.
    selection->revision += 1;
}

engine::Condition cover_down() {
    // The optional parameter lets the condition hold where no loading screen was ever inserted;
    // the test for absence must come before the dereference.
    return engine::Condition::named("skarrow::cover_down", [](engine::Option<engine::Res<loading_screen::LoadingScreen>> cover) {
        return !cover || !(*cover)->up;
    });
}

namespace plugin::detail {

// The self-update check starts with the build record; the record is always there in a launch,
// and its absence stops the program with the engine's missing-resource failure.
void start_update(engine::Res<quarnel_world::build_id::BuildId> build, engine::Commands commands) {
    // The record is copied into the closure, since the resource reference ends with this system
    // while the closure runs later, when it can be given the whole `World`.
    commands.queue([build = *build](engine::World& w) { update::startup(build, w); });
}

// Holds the plug-in's maker of steps without one while the chains are built.
struct Builder {
    // A reference to the plug-in's own member, not a copy, so a `Builder` must not outlive the
    // plug-in. `build` keeps it as a local.
    const std::function<engine::SystemConfigs(std::string_view)>& stand_in;

    engine::SystemConfigs make(const Step& s) const {
        if (s.make) return s.make();
        if (stand_in) return stand_in(s.name);
        return engine::system(std::string(s.name), [] {});
    }
    // Each step waits for the one before it: with steps A, B, C, B runs after A and C after B.
    // Sets and conditions put on the result apply to the whole group.
    engine::SystemConfigs chain(std::span<const Step> steps) const {
        std::vector<engine::SystemConfigs> v;
        for (const Step& s : steps) v.push_back(make(s));
        return std::move(engine::SystemConfigs(std::move(v)).chain());
    }
    // The steps get no order among themselves, but an `after` or `run_if` on the result still
    // covers them all.
    engine::SystemConfigs loose(std::span<const Step> steps) const {
        std::vector<engine::SystemConfigs> v;
        for (const Step& s : steps) v.push_back(make(s));
        return engine::SystemConfigs(std::move(v));
    }
};

// Named here so that other systems can be ordered against them: the overlays follow `Screens`, the
// bag refresh and the equipment follow `Keys`, and `build` also hands `Keys` to the auto-play
// driver.
inline const engine::SetLabel Screens = engine::declare_set("quarnel_app::skarrow::Screens");
inline const engine::SetLabel Keys = engine::declare_set("quarnel_app::skarrow::Keys");

// A resource inserted before the plug-in is built keeps its value, so a caller can supply, say, a
// generator of its own. The argument is evaluated either way; `Rng::from_wall_clock()` runs even
// when its result is then dropped.
template <class R>
void insert_if_absent(engine::App& app, R value) {
    if (!app.world().has_resource<R>()) app.insert_resource(std::move(value));
}

void insert_resources(engine::App& app) {
    insert_if_absent(app, Rng::from_wall_clock());
    insert_if_absent(app, Selection{});
    insert_if_absent(app, Run{});
    insert_if_absent(app, input::Actions{});
    insert_if_absent(app, gamepad::PadBindings{});
    insert_if_absent(app, gamepad::PadMemory{});
    insert_if_absent(app, gamepad::PadGate{});
    insert_if_absent(app, enemies::Spawner{});
    app.add_message<enemies::Summon>();
    app.add_message<loot::Loot>();
    app.add_message<net::FieldChanged>();
}

void add_frame_systems(engine::App& app, const Builder& b) {
    using quarnel_world::schedule::WorldStage::Input;
    app.add_systems(engine::Update, b.chain(INPUT_CHAIN).in_set(Input));
    // Both conditions must hold, so a raised loading cover holds back the waves, casts and hits
    // even in Playing.
    app.add_systems(engine::Update, b.chain(PLAY_CHAIN).after(Input).run_if(engine::in_state(Phase::Playing)).run_if(cover_down()));
    // Kept out of the play chain because these have no phase condition: they go on working in
    // LevelUp, Bag, Paused and GameOver, when the play chain rests.
    app.add_systems(engine::Update, b.loose(REAPERS).after(Input));
    // hud::keys joins its own set as well, so the systems that follow it can name it.
    std::vector<engine::SystemConfigs> screens;
    // Written out instead of calling `Builder::chain`, because two steps need a label or an order
    // of their own before the whole list is linked.
    for (const Step& s : SCREEN_CHAIN) {
        auto c = b.make(s);
        // Matched by the table's text. If the step were renamed there and not here, `Keys` would
        // have no member from this chain, and the systems placed after `Keys` would lose their
        // order behind `hud::keys`.
        if (s.name == "skarrow::hud::keys") c.in_set(Keys);
        // The refresh runs in every phase, so the menu shows the current pick whenever it comes
        // back; it writes only what differs, so the hidden menu costs nothing while the pick rests.
        if (s.name == "skarrow::menu::refresh_menu_ui") c.before(glue::GlueVisuals);
        screens.push_back(std::move(c));
    }
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(screens)).chain().after(Input).in_set(Screens));
    app.add_systems(engine::Update, b.chain(OVERLAY_CHAIN).after(Screens));
    // Waiting for `Keys` rather than `Screens` puts the refresh behind the key handling only; it
    // has no set order against the later steps of the screen chain.
    app.add_systems(engine::Update, b.loose(BAG_AFTER_KEYS).after(Keys).run_if(engine::in_state(Phase::Bag)));
    app.add_systems(engine::Update, b.loose(AFTER_KEYS).after(Keys));
    app.add_systems(engine::Update, b.loose(FREE));
}

void add_phase_systems(engine::App& app, const Builder& b) {
    using engine::OnEnter;
    using engine::OnExit;
    // The two touch separate data, the run's resources and the clock, so they need no order. The
    // unpause matters when the menu is entered from Paused, which has no exit step to release the
    // clock.
    app.add_systems(OnEnter(Phase::Menu), engine::group(engine::system<&reset_run>("skarrow::reset_run"),
                                                        engine::system<&unpause>("skarrow::unpause")));
    // LevelUp and Paused stop the clock on entry and never release it themselves, so this entry
    // does it for the return to play. A new phase that pauses needs the same care on every way
    // out.
    app.add_systems(OnEnter(Phase::Playing), engine::system<&unpause>("skarrow::unpause"));
    app.add_systems(OnEnter(Phase::LevelUp), engine::group(engine::system<&pause>("skarrow::pause"), b.loose(ENTER_LEVEL_UP)));
    app.add_systems(OnEnter(Phase::Bag), engine::system<&pause>("skarrow::pause"));
    // `refresh_loadout` runs only in Bag and cannot tidy up once the phase has changed, so the
    // panel is dismissed on exit, whichever phase follows.
    app.add_systems(OnExit(Phase::Bag), engine::group(engine::system<&unpause>("skarrow::unpause"), b.loose(EXIT_BAG)));
    app.add_systems(OnEnter(Phase::Paused), engine::system<&pause>("skarrow::pause"));
    // The clock runs on behind the results, but the play chain stays off because the phase is no
    // longer Playing.
    app.add_systems(OnEnter(Phase::GameOver), engine::group(engine::system<&unpause>("skarrow::unpause"), b.loose(ENTER_GAME_OVER)));
}

}  // namespace plugin::detail

void SkarrowPlugin::build(engine::App& app) {
    // `stand_in` has to be set before the plug-in is built; the systems are made during this call,
    // and a later change would not reach them.
    const plugin::detail::Builder b{stand_in};
    // The arena's hero and camera systems alone move the hero and the view.
    app.insert_resource(CaptureMode{});
    // The phase conditions and the entry and exit schedules added below all refer to this state,
    // which starts in Menu.
    app.init_state(Phase::Menu);
    plugin::detail::insert_resources(app);
    plugin::detail::insert_if_absent(app, progress::Progress{});
    enemies::install(app);
    hero::install(app);
    // The casts' blows, landing this frame or in flight, and what `Fx` writes.
    app.add_message<Hit>();
    plugin::detail::insert_if_absent(app, PendingHits{});
    Fx::install(app);
    app.add_message<Loot>();
    app.add_message<net::FieldChanged>();
    app.add_systems(engine::Startup, b.loose(STARTUP));
    app.add_systems(engine::Startup, engine::system<&plugin::detail::start_update>("skarrow::update::startup"));
    // Without a game installation the arena says so instead of waiting on a world.
    app.add_systems(engine::Update, engine::system<&no_install::show_notice>("skarrow::no_install::show_notice"));
    plugin::detail::add_frame_systems(app, b);
    plugin::detail::add_phase_systems(app, b);
    mobility::install(app);
    plugin::detail::insert_if_absent(app, Offer{});
    plugin::detail::insert_if_absent(app, PendingPick{});
    plugin::detail::insert_if_absent(app, CardCursor{});
    grade::plugin(app);
    app.add_plugin(engine::UiMaterialPlugin<fill::FillMaterial>{});
    app.add_plugin(engine::UiMaterialPlugin<hud::SweepUiMaterial>{});
    plugin::detail::insert_if_absent(app, hud::BagCursor{});
    auto_::install(app, plugin::detail::Keys);
}

// The hazards' rings are debug lines, which the engine keeps off until a feature asks for them.
void SkarrowPlugin::finish(engine::App& app) { world_touch::show_line_drawing(app); }

}  // namespace quarnel_app::skarrow
