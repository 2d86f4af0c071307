/*
 * Wires the interface into the engine's frame and holds the small parsers and systems that go with
 * it. A scale arrives as text, is parsed whole, clamped and stored in UiScaleCvar, first from the
 * start-up switch and later from each change of uiScale. The build inserts the shared resources
 * before it adds the systems, then chains feeding, input and paint and ties each to the world
 * stages around it. A system's place in the frame therefore follows from both its set and its own
 * before and after edges, and moving one means checking both.
 */
#include "quarnel_app/interface/ui_script/plugin.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <cmath>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/session_reader.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/shutdown.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/interface/ui_script/camera_feed.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/interface/ui_script/extract/paint.hpp"
#include "quarnel_app/interface/ui_script/input/feed.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/session.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/leaving_world.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/session/state.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::ui_script {

namespace {

// The whole text as a decimal floating-point number (a sign, digits, a point, an exponent).
std::optional<float> ui_scale_number(std::string_view text) {
    // A leading plus is a sign like the minus; from_chars takes only the latter.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "0.9x" stops at the x and counts as unreadable, not
    // as 0.9. Blanks are not skipped either, so " 1" is unreadable unless the caller trims it
    // first.
    if (end != text.data() + text.size() || text.empty()) return std::nullopt;
    // from_chars leaves `value` untouched when the number is out of range, so the 0 from above
    // would stand even for "1e99".
    if (ec == std::errc::result_out_of_range) {
        // Too large saturates to an infinity and too small to zero, as strtof rounds them.
        const std::string copy(text);
        // strtof needs a terminated string, which a view does not promise, hence the copy.
        value = std::strtof(copy.c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // A NaN would pass the clamp unchanged and scale every quad by it: as unreadable as any text.
    if (std::isnan(value)) return std::nullopt;
    return value;
}

// Infinities land on the ends: "1e99" becomes infinity and then 1.5. A NaN must be rejected before
// this point, since it compares false with both bounds.
float clamp_ui_scale(float v) { return std::clamp(v, 0.5f, 1.5f); }

}  // namespace

// Unreadable text falls back to 0.9, while a readable number out of range is clamped: "2" gives
// 1.5 and "abc" gives 0.9. The text is not trimmed here.
float initial_ui_scale(std::optional<std::string_view> env) {
    if (!env) return 0.9f;
    const auto v = ui_scale_number(*env);
    return v ? clamp_ui_scale(*v) : 0.9f;
}

// Unlike at start-up, unreadable text ends at the lower bound: "abc" counts as 0, which clamps to
// 0.5. " 1.2 " is cut to "1.2" and gives 1.2.
float ui_scale_setting(std::string_view value) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = value.find_first_not_of(blanks);
    // Text of nothing but blanks has no first character to cut from; it becomes an empty view,
    // which does not parse and so ends at 0.5 too.
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view{} : value.substr(first, value.find_last_not_of(blanks) - first + 1);
    const float v = ui_scale_number(trimmed).value_or(0.0f);
    return clamp_ui_scale(v);
}

double FramerateSmoothing::step(double dt) {
    const double r = 1.0 / dt;
    // The frame's own length is the weight of its rate, so short frames nudge the average and a
    // frame of a second or more replaces it. A rate of 0 marks the first frame, which is taken as
    // it is. After 50, a frame of 0.1 s has the rate 10 and gives 50 + (10 - 50) * 0.1 = 46.
    rate = rate > 0.0 ? rate + (r - rate) * std::min(dt, 1.0) : r;
    return rate;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<UiScaleCvar> scale) {
    // The observer is triggered for other settings too; they must leave the scale untouched.
    if (!change.event().is("uiScale")) return;
    scale.edit().scale = ui_scale_setting(change.event().value);
}

void feed_framerate(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                    engine::Option<engine::Res<engine::RealTime>> time, engine::Local<FramerateSmoothing> smoothing) {
    if (!vm || !time) return;
    const double dt = (*time)->delta_secs_f64();
    // Written as a negation so that a NaN is turned away along with zero and negative times; step
    // divides by dt. A skipped frame leaves the smoothed rate as it was.
    if (!(dt > 0.0)) return;
    (*vm).bypass_change_detection().set_framerate(smoothing->step(dt));
}

void arbitrate_pointer_over_ui(engine::Res<PlayerUiHover> hover, engine::Option<engine::Res<vplates::PlateHover>> plate,
                               engine::ResMut<PointerOverUi> over, engine::ResMut<PointerOverUiPanel> panel) {
    // A plate under the pointer counts as interface but not as panel: hovered with a plate gives
    // over = true and panel = false. Without the plate resource the two flags agree.
    const bool on_ui = hover->hovered;
    const bool on_plate = plate && (*plate)->unit.has_value();
    // Each flag is compared first and edited just on a difference, so an unchanged hover does not
    // mark the resource as changed every frame.
    if (over->over != on_ui) over.edit().over = on_ui;
    if (panel->over != (on_ui && !on_plate)) panel.edit().over = on_ui && !on_plate;
}

std::vector<std::string> console_reload_ui(engine::World& world, std::string_view) {
    auto* vm = installed_vm(world);
    if (vm == nullptr) return {"reloadUI: no interface to reload"};
    // The reload is queued, not run here, so the interpreter is not replaced underneath a command
    // that is still executing.
    vm->queue_session_request(quarnel_ui::script::session::SessionRequest::ReloadUI);
    return {};
}

void UiScriptPlugin::build(engine::App& app) {
    namespace stage = quarnel_world::schedule::WorldStage;
    auto& world = app.world();

    app.add_observer("quarnel_app::ui_script::on_cvar", &on_cvar);
    console::console_command(app, "reloadUI", "Reload the interface.", &console_reload_ui);
    shutdown::on_app_exit(app, engine::system<&lifecycle::shutdown_on_exit>());

    world.insert_resource(UiScaleCvar{initial_ui_scale(quarnel_app::switches::ui_scale.var())});
    // Reads the setting back from the resource, so a session sees the clamped scale in use and not
    // the text that was typed.
    cvars::add_session_reader(world, "uiScale",
                              &cvars::read_back<UiScaleCvar, [](const UiScaleCvar& u) { return cvars::decimal_text(u.scale); }>);
    world.init_resource<UiFrameCost>();
    world.init_resource<bindings::WheelNotches>();
    world.init_resource<UiCostWanted>();
    world.init_resource<PointerOverUi>();
    world.init_resource<PointerOverUiPanel>();
    world.init_resource<SyntheticPointer>();
    // Either switch being present is enough to pin the pointer for the whole run; this is decided
    // once, here.
    world.insert_resource(CapturePointerPinned{quarnel_assets::switches::capture.present() ||
                                               quarnel_app::switches::capture_ui.present()});
    world.init_resource<InspectMode>();
    world.init_resource<PlayerUiHover>();
    world.init_resource<UiKeyboardCapture>();
    world.init_resource<PlayerUiClickConsumed>();
    world.init_resource<CursorPayloadHeld>();
    world.init_resource<UiClock>();
    world.init_resource<AddOnIdentity>();
    world.init_resource<LeavingWorldArmed>();
    world.init_resource<ReloadUiPending>();
    world.init_resource<UiPassState>();
    world.insert_resource(load_log::writer());

    app.add_systems(engine::Startup, engine::system<&lifecycle::setup_script>().after(quarnel_assets::AssetSet));
    // Entering the world just arms the load; the PreUpdate system below carries it out.
    app.add_systems(engine::OnEnter(char_select::ClientState::InWorld), engine::system<&lifecycle::arm_entry_ui_load>());
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld), engine::system<&lifecycle::end_ui_session>());
    // Chained so that a pending reload is dealt with before a pending entry load when both fall in
    // one frame.
    app.add_systems(engine::PreUpdate, engine::group(engine::system<&lifecycle::run_pending_reload>(),
                                                     engine::system<&lifecycle::run_pending_entry_load>())
                                           .chain());
    app.add_systems(engine::Update, engine::system<&lifecycle::arm_leaving_world_on_self_create>());
    // Together with the next two lines this gives the order Net, UiFeed, UiInput, Input: feeds see
    // the frame's network results, and the interface handles input before the world does.
    app.configure_sets(engine::Update, engine::sets({UiFeed, UiInput, UiPaint}).chain());
    app.configure_sets(engine::Update, engine::sets({UiFeed}).after(stage::Net));
    app.configure_sets(engine::Update, engine::sets({UiInput}).before(stage::Input));
    // Paint waits for the name plates and must finish before the quads are appended, or its output
    // would miss this frame.
    app.configure_sets(engine::Update,
                       engine::sets({UiPaint}).after(vplates::VPlateSet).before(ui_pass::UiQuadAppend));
    app.add_systems(engine::Update, engine::system<&feed_framerate>().in_set(UiFeed));
    // The scripts' view requests reach the camera in the frame they were made.
    app.add_systems(engine::Update, engine::system<&feed_view_requests>()
                                        .after(UiInput)
                                        .in_set(player::camera_view::ViewRequestFeedSet));
    // The tick is not gated on being in the world, while the input feed below is; both come before
    // the bindings.
    app.add_systems(engine::Update, engine::system<&tick::tick_script>().in_set(UiInput).before(bindings::BindingSet));
    app.add_systems(engine::Update, engine::system<&input::feed_ui_input>()
                                        .in_set(UiInput)
                                        .in_set(char_select::InWorldGated)
                                        .after<&tick::tick_script>()
                                        .before(bindings::BindingSet));
    app.add_systems(engine::Update, engine::system<&extract::paint_script>().in_set(UiPaint));
    // Sits between the interface's input and the world's, so the world's input stage reads flags
    // settled in the same frame.
    app.add_systems(engine::Update, engine::system<&arbitrate_pointer_over_ui>().after(UiInput).before(stage::Input));
}

}  // namespace quarnel_app::ui_script
