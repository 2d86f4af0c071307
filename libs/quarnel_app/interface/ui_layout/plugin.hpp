// The window layout plug-in: it restores the per-character layout file once per interface session
// and character, watches the interface for frames the player moves or resizes, and writes the
// file one second after the last such change.
#pragma once

#include <optional>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_layout/layout_file.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::char_select {
struct Roster;
}

namespace quarnel_app::ui_layout {

using Host = quarnel_ui::script::UiScript;

// A pending save waits this long after the last change.
inline constexpr engine::Duration kSaveDelay = std::chrono::seconds(1);

// The selected character of the roster as (realm, character); the realm is "Realm" when the roster
// does not know it. None without a selection or when it lies outside the list.
std::optional<Identity> roster_identity(const char_select::Roster& roster);

// ---- the pure steps of the systems --------------------------------------------------------------
// Whether the layout of (session, identity) still has to be read; when it has, the file's fields
// are set for that load (path, loaded_for, save_session; nothing pending).
bool begin_load(LayoutFile& file, uint64_t session, const Identity& identity);
// Reads and restores the file at `file.path` into the host; clears the host's change flag after a
// restore. Returns the number of records read.
size_t restore(LayoutFile& file, Host& host);
// A user-placed change seen in `session` at `now`.
void note_change(LayoutFile& file, uint64_t session, engine::Instant now);
// The text to write and where, when a save of `session` is due at `now`; clears `dirty` whenever
// the save is done with (written or no path). A pending save of an earlier session is dropped.
struct DueSave {
    local_state::Path path;
};
std::optional<DueSave> due_save(LayoutFile& file, uint64_t session, engine::Instant now);
// Renders the host's user-placed layouts and writes them atomically; a failure logs a warning.
void write_layout(const local_state::Path& path, const Host& host);

// ---- the systems --------------------------------------------------------------------------------
void load_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<char_select::Roster>> roster,
                 engine::ResMut<LayoutFile> file);
void watch_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                  engine::ResMut<LayoutFile> file);
void save_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                 engine::ResMut<LayoutFile> file);

struct UiLayoutPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_layout::UiLayoutPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_layout
