// The window layout systems: restore once per interface session and character, watch for moves,
// save one second after the last one.
#include "quarnel_app/interface/ui_layout/plugin.hpp"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_layout {

namespace layout_plugin_detail {

// Prefers the recorded frame instant, so that noting a change and testing the delay within one
// frame use the same time; the steady clock serves when the resource is missing or has had no
// update yet.
engine::Instant now_of(const engine::Option<engine::Res<engine::RealTime>>& time) {
    if (time) {
        if (const auto last = (*time)->last_update()) return *last;
    }
    return engine::SteadyClock::now();
}

}  // namespace layout_plugin_detail

std::optional<Identity> roster_identity(const char_select::Roster& roster) {
    const char_select::Character* character = roster.selected_character();
    if (character == nullptr) return std::nullopt;
    return Identity{roster.realm ? roster.realm->name : std::string("Realm"), character->name};
}

bool begin_load(LayoutFile& file, uint64_t session, const Identity& identity) {
    if (session == file.load_session && file.loaded_for == identity) return false;
    // The session and identity are recorded before the file is read, so a missing or unreadable
    // file is not tried again each frame.
    file.load_session = session;
    file.path = local_state::layout_character_path(identity.realm, identity.character);
    file.loaded_for = identity;
    file.save_session = session;
    // A save still pending from before is dropped: the path may already name another character's
    // file, and the old change must not cause a write there.
    file.dirty = false;
    file.changed_at.reset();
    return true;
}

size_t restore(LayoutFile& file, Host& host) {
    if (!file.path) return 0;
    const auto bytes = local_state::read(*file.path);
    if (!bytes) {
        // A missing file is the normal state for a character whose layout was never saved, so it
        // gives no warning.
        if (bytes.error() != std::errc::no_such_file_or_directory)
            engine::log::warn("layout: cannot read {}: {}", file.path->string(), bytes.error().message());
        return 0;
    }
    const ParsedLayout parsed = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    for (const std::string& warning : parsed.warnings) engine::log::warn("{}", warning);
    if (parsed.records.empty()) return 0;
    engine::log::info("layout: {} frames restored from {}", parsed.records.size(), file.path->string());
    {
        const quarnel_ui::script::model::ModelMut model = host.model_mut();
        apply_records(*model, parsed.records);
    }
    // Uses up any change flag raised so far, so that watch_layout does not take the restore for a
    // move by the player and schedule a save.
    host.take_user_placed_change();
    return parsed.records.size();
}

void note_change(LayoutFile& file, uint64_t session, engine::Instant now) {
    file.save_session = session;
    file.dirty = true;
    // Each further change restarts the wait: with a delay of one second, changes at 0.0 s and 0.6
    // s lead to one save, at 1.6 s or the first frame after.
    file.changed_at = now;
}

std::optional<DueSave> due_save(LayoutFile& file, uint64_t session, engine::Instant now) {
    // A pending save belongs to the interface whose frames moved; after a session change it is
    // dropped, so the new interface's frames are not written on its account.
    if (session != file.save_session) {
        file.save_session = session;
        file.dirty = false;
        return std::nullopt;
    }
    if (!file.dirty) return std::nullopt;
    if (file.changed_at && now - *file.changed_at < kSaveDelay) return std::nullopt;
    // Cleared before the write is tried, so after a failure the next attempt comes with the next
    // change and not every frame.
    file.dirty = false;
    if (!file.path) return std::nullopt;
    return DueSave{*file.path};
}

void write_layout(const local_state::Path& path, const Host& host) {
    const std::string text = render(host.user_placed_layouts());
    if (auto written = local_state::write_atomic(path, text); !written)
        engine::log::warn("layout: cannot write {}: {}", path.string(), written.error().message());
}

void load_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<char_select::Roster>> roster,
                 engine::ResMut<LayoutFile> file) {
    if (!host || !roster) return;
    const auto identity = ui_macro::identity((*roster).get());
    if (!identity) return;
    const uint64_t session = (*host).get().session();
    // begin_load makes the same test, but calling edit() first would mark the resource changed in
    // frames with nothing to load.
    if (session == file.get().load_session && file.get().loaded_for == identity) return;
    begin_load(file.edit(), session, *identity);
    restore(file.edit(), (*host).bypass_change_detection());
}

void watch_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                  engine::ResMut<LayoutFile> file) {
    if (!host) return;
    Host& vm = (*host).bypass_change_detection();
    if (!vm.take_user_placed_change()) return;
    note_change(file.edit(), vm.session(), layout_plugin_detail::now_of(time));
}

void save_layout(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                 engine::ResMut<LayoutFile> file) {
    if (!host) return;
    const Host& vm = (*host).get();
    // A new session passes even with nothing pending, since due_save must take it over.
    if (vm.session() == file.get().save_session && !file.get().dirty) return;
    if (const auto due = due_save(file.edit(), vm.session(), layout_plugin_detail::now_of(time)))
        write_layout(due->path, vm);
}

void UiLayoutPlugin::build(engine::App& app) {
    app.world().init_resource<LayoutFile>();
    app.add_systems(engine::Update, engine::system<&load_layout>("quarnel_app::ui_layout::load_layout").in_set(UiFeed));
    // Chained so that a change seen this frame renews the wait before save_layout tests it, and
    // after UiInput so that this frame's moves are included.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&watch_layout>("quarnel_app::ui_layout::watch_layout"),
                                  engine::system<&save_layout>("quarnel_app::ui_layout::save_layout"))
                        .chain()
                        .after(UiInput));
}

}  // namespace quarnel_app::ui_layout
