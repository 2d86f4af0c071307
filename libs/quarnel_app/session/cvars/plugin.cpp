/*
 * Keeps the cvar store and the interface's script host in step, and places loading, syncing and
 * saving in the app's schedule. At startup the stored settings are loaded and the texture filter
 * is published. From then on each update moves registrations and writes from the script host into
 * the store, then sends values in force the other way; an interpreter not seen before gets a full
 * seed instead. The store's change events are triggered once that exchange is done. Saving is
 * tried at the end of the frame and again on exit, and writes only when the store is dirty.
 */
#include "quarnel_app/session/cvars/plugin.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/session/cvars/session_reader.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/session/shutdown.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::cvars {

// Runs for a fresh interpreter only, and the read-only marks belong to the host's cvars, so they
// are set here along with the seed rather than once at start.
void seed_script_host(const Cvars& cvars, UiScript& host) {
    host.set_cvar_saved_base(cvars.orphans());
    host.seed_cvars(cvars.vm_seed());
    for (const char* name : {"realmList", "realmName", "scriptMemory"}) host.set_cvar_read_only(name, true);
}

// Script to store comes first, store to script last, so a script write the store refuses is put
// back through `to_vm` in the same call.
void sync_with_script_host(Cvars& cvars, UiScript& host, bool fresh) {
    // A new interpreter's own registrations and writes reach the store before its seed, which then
    // carries them back instead of overwriting them with the values they replaced.
    for (auto& [name, fallback] : host.take_cvar_registrations()) cvars.learn_addon_row(name, fallback);
    // Taken after the registrations, so a cvar that a script registers and writes in one frame has
    // its row before the write arrives.
    for (auto& [name, value] : host.take_cvar_changes()) cvars.write(name, value, true);
    if (fresh) {
        seed_script_host(cvars, host);
        cvars.to_vm.clear();  // the seed carries every value in force
    }
    // Values in force that the interface does not hold yet: changed elsewhere, refused script
    // writes put back, latched values that took effect.
    for (auto& [name, value] : std::exchange(cvars.to_vm, {})) host.set_cvar_host(name, value);
}

// Matches without regard to ASCII case, so "Vulkan" gives "vulkan" and "OpenGL" gives "gl". The
// result views a string literal and stays valid after the call, whatever happens to `backend`.
std::string_view gx_api_name(std::string_view backend) {
    struct Name {
        std::string_view backend, name;
    };
    static constexpr Name kNames[] = {{"noop", "noop"},  {"empty", "noop"}, {"vulkan", "vulkan"}, {"metal", "metal"},
                                      {"dx12", "dx12"},  {"gl", "gl"},      {"opengl", "gl"},     {"gles", "gl"},
                                      {"webgpu", "webgpu"}};
    for (const Name& n : kNames)
        if (ascii_iequals(n.backend, backend)) return n.name;
    // An unknown or empty back end name ends here too.
    return "gl";
}

// One format per sample count, in the order of `counts`, all with the same colour and depth bits;
// null gives an empty list.
std::vector<quarnel_ui::script::cvars::MultisampleFormat> multisample_formats(
    const quarnel_world::view::MsaaFormats* formats) {
    std::vector<quarnel_ui::script::cvars::MultisampleFormat> out;
    if (formats == nullptr) return out;
    for (const uint32_t count : formats->counts) out.push_back({kFormatColorBits, kFormatDepthBits, count});
    return out;
}

// Runs every frame, so the store is fetched untracked: a tracked fetch would report the settings
// as changed each time.
void sync_cvars(engine::World& world) {
    auto* cvars = world.res_mut_untracked<Cvars>();
    if (!cvars) return;
    if (const auto* caps = world.res<engine::render::RenderCaps>()) {
        const std::string_view name = gx_api_name(caps->info.backend);
        // load_config claims gxApi for the session without a value; this fills it in once the
        // adapter is known. The comparison keeps later frames from claiming it again.
        if (cvars->get("gxApi") != name) cvars->own_for_session("gxApi", name);
    }
    ui_script::InstalledHost* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (slot != nullptr) {
        auto* seen = world.res_mut_untracked<CvarHostSeen>();
        if (seen == nullptr) seen = &world.insert_resource(CvarHostSeen{});
        // Fresh when no session was recorded yet or the number differs: with 3 recorded and 4
        // installed the new interpreter is seeded, and the next frame finds 4 and sends single
        // changes.
        const bool fresh = !seen->instance || *seen->instance != slot->session();
        seen->instance = slot->session();
        if (auto* vm = ui_script::installed_vm(world); fresh && vm) {
            vm->set_multisample_formats(multisample_formats(world.res<quarnel_world::view::MsaaFormats>()));
            vm->set_video_caps(kVideoCaps);
        }
        sync_with_script_host(*cvars, slot->seam(), fresh);
    } else {
        // No script host to take the values; the next one is seeded whole.
        cvars->to_vm.clear();
    }
    for (auto& ev : cvars->take_pending()) world.trigger(std::move(ev));
}

// Must run while the outgoing interpreter is still installed, since its untaken registrations and
// writes are drained from it here. Values flow one way only, into the store.
void fold_dying_vm_cvars(engine::World& world) {
    auto* cvars = world.res_mut_untracked<Cvars>();
    ui_script::InstalledHost* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (cvars == nullptr || slot == nullptr) return;
    UiScript& host = slot->seam();
    for (auto& [name, fallback] : host.take_cvar_registrations()) cvars->learn_addon_row(name, fallback);
    for (auto& [name, value] : host.take_cvar_changes()) cvars->write(name, value, true);
    // Nothing is left to receive these: the next interpreter is seeded whole.
    cvars->to_vm.clear();
    for (auto& ev : cvars->take_pending()) world.trigger(std::move(ev));
}

void publish_filter_policy(engine::Option<engine::Res<quarnel_assets::TexFilterSetting>> filter) {
    // Without the world's setting the environment's choice holds, as it would for the world.
    const quarnel_assets::TexFilterSetting setting = filter ? **filter : quarnel_assets::TexFilterSetting::from_env();
    const uint32_t anisotropy = setting.anisotropy;
    const bool trilinear = setting.trilinear;
    (void)quarnel_assets::tex_filter::publish_tex_filter(anisotropy, trilinear);
    // Used for the log line only; the published values are the raw ones. Anisotropy is tested
    // first and counts from 2 up: 8 gives mode 5, while 1 with trilinear on gives mode 4.
    const auto [mode, text] = anisotropy >= 2 ? std::pair(5, "trilinear + aniso")
                              : trilinear     ? std::pair(4, "trilinear, aniso off")
                                              : std::pair(3, "bilinear + nearest-mip select, aniso off");
    engine::log::info("texture filter: mode {} ({}) — trilinear={} anisotropic={}", mode, text, trilinear ? 1 : 0,
                      anisotropy);
}

namespace {

// The names must match the table in session_overrides letter for letter, because the reader lookup
// there is case-sensitive; an override without a reader is owned with no value.
void add_session_readers(engine::World& w) {
    using quarnel_assets::TexFilterSetting;
    using quarnel_world::terrain::ClutterConfig;
    using quarnel_world::view::MsaaSetting;
    using quarnel_world::view::ViewDistance;
    add_session_reader(w, "farclip", &read_back<ViewDistance, [](const ViewDistance& v) { return decimal_text(v.far_clip); }>);
    // This and the next reader undo two different scalings of one clutter density: 1.5 reads back
    // as a WorldDetail of 0.5 and a frillDensity of 24.
    add_session_reader(w, "WorldDetail",
                       &read_back<ClutterConfig, [](const ClutterConfig& c) { return decimal_text(c.density - 1.0f); }>);
    add_session_reader(w, "frillDensity",
                       &read_back<ClutterConfig, [](const ClutterConfig& c) { return decimal_text(c.density * 16.0f); }>);
    add_session_reader(w, "trilinear",
                       &read_back<TexFilterSetting, [](const TexFilterSetting& t) { return switch_text(t.trilinear); }>);
    add_session_reader(w, "anisotropic",
                       &read_back<TexFilterSetting, [](const TexFilterSetting& t) { return std::to_string(t.anisotropy); }>);
    add_session_reader(w, "gxMultisample",
                       &read_back<MsaaSetting, [](const MsaaSetting& m) { return std::to_string(m.samples); }>);
    add_session_reader(w, "realmList",
                       &read_back<realmlist::Realmlist, [](const realmlist::Realmlist& r) { return r.address; }>);
}

}  // namespace

// The readers are registered while building because load_config already asks for them at startup.
void CvarPlugin::build(engine::App& app) {
    add_session_readers(app.world());
    app.init_resource<Cvars>();
    app.init_resource<CvarHostSeen>();
    // Chained so that the filter is published after the stored settings have been loaded.
    app.add_systems(engine::Startup, engine::group(engine::system<&load_config>(), engine::system<&publish_filter_policy>())
                                         .chain()
                                         .in_set(CvarLoad));
    app.add_systems(engine::Update, engine::system<&sync_cvars>().after(UiInput));
    // Ahead of the exit step, so a quiet save in the last frame clears the dirty flag and the exit
    // save writes only what is still waiting.
    app.add_systems(engine::Last,
                    engine::system<&save_config_when_quiet>().before(shutdown::OnAppExit));
    shutdown::on_app_exit(app, engine::system<&save_config_on_exit>());
}

}  // namespace quarnel_app::cvars
