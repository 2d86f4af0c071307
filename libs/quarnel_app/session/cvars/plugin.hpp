// The settings plug-in: the store, the start-up load, the per-frame announcements and the saves.
//
// Files:
//   file     config.toml: read once at start, rewritten from the store; the start-up overrides
//   plugin   this plug-in
//   session_reader  the read-back of a start-up override's value from its resource
//   store    the cvar store: the built-in rows and addon rows, and the change announcements
//   table    the built-in cvars in table order
// Systems, in order: Startup load_config → publish_filter_policy (CvarLoad); Update sync_cvars (after
// UiInput); Last save_config_when_quiet (before the exit set); on exit save_config_on_exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_ui/script/cvars/state.hpp"

namespace quarnel_assets {
struct TexFilterSetting;
}
namespace quarnel_world::view {
struct MsaaFormats;
}

namespace quarnel_app::cvars {

inline const engine::SetLabel CvarLoad = engine::declare_set("CvarLoad");

struct Cvars;

}  // namespace quarnel_app::cvars
namespace quarnel_app {
class UiScript;
}  // namespace quarnel_app
namespace quarnel_app::cvars {

// The script host instance the synchronisation last saw; a new one is seeded whole.
struct CvarHostSeen {
    std::optional<uint64_t> instance;
};

// The graphics back end as the scripts' gxApi names it: "noop", "vulkan", "metal", "dx12", "gl" or
// "webgpu" (the adapter's name in any letter case; an unknown one reads as "gl", the only device
// this program drives).
std::string_view gx_api_name(std::string_view backend);

// The view offers sample counts over one colour and one depth format; the scripts list each count
// with the bits the swap chain's settings name (gxColorBits and gxDepthBits, both 32), so the
// current format is found among them.
inline constexpr uint32_t kFormatColorBits = 32, kFormatDepthBits = 32;
// One format per sample count the view offers, in its order; none without the view's list.
std::vector<quarnel_ui::script::cvars::MultisampleFormat> multisample_formats(
    const quarnel_world::view::MsaaFormats* formats);
// What GetVideoCaps reports: the largest anisotropy 16 and the fixed switches.
inline constexpr quarnel_ui::script::cvars::VideoCaps kVideoCaps{true, true, true, true, false, 16, true};

// Seeds a script host from the store: the file's values of unregistered names as the saved base,
// every row with its value, default and latched flag, and the names scripts may not set.
void seed_script_host(const Cvars& cvars, UiScript& host);
// One frame of the cvar road (seeding first when the host is new): the scripts' registrations
// become addon rows, their writes go into the store as the interface's, and the values in force
// the interface does not hold yet are confirmed to it.
void sync_with_script_host(Cvars& cvars, UiScript& host, bool fresh);

// Announces the queued changes through the frame's commands; while a script host is present, runs
// the cvar road with it (values for the script side are discarded while none exists). The adapter's
// back end becomes gxApi for this session only; a new interpreter also gets the multisample formats
// and the video capabilities.
void sync_cvars(engine::World& world);

// Before an interpreter is dropped: the cvars its scripts registered and the writes they made since
// the last frame go into the store (announced at once), so they outlive it; values still queued for
// it are discarded. Does nothing without a store or an installed interpreter.
void fold_dying_vm_cvars(engine::World& world);

// Start-up, after load_config: publishes the texture filter choice for the whole process and logs it.
void publish_filter_policy(engine::Option<engine::Res<quarnel_assets::TexFilterSetting>> filter);

struct CvarPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::cvars::CvarPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::cvars
