// When the chat settings file is read and written: restored at interface entry, watched and saved
// during play, written one last time when an interpreter ends and when the program exits.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/shutdown.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_chat::settings {

namespace {

// The frame's real-clock instant; the steady clock where there is no frame clock.
Clock::time_point now_of(const engine::Option<engine::Res<engine::RealTime>>& time) {
    // The frame clock can be present without having recorded an update yet, hence the second test
    // before the fallback.
    if (time)
        if (const auto last = (*time)->last_update()) return *last;
    return engine::SteadyClock::now();
}

std::vector<ShortcutRow> shortcut_rows(const channels::ChannelState& state) {
    std::vector<ShortcutRow> out;
    out.reserve(state.channels.rows.size());
    for (const auto& row : state.channels.rows) out.push_back({row.id, row.shortcut});
    return out;
}

// Pairs of shortcut and zone channel id, the form in which defaults and repair_unmarked put them
// into window 1's channel list.
std::vector<std::pair<std::string, uint32_t>> auto_join_rows(const channels::ChannelState& state) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const auto* row : state.channels.auto_join_rows()) out.emplace_back(row->shortcut, row->id);
    return out;
}

}  // namespace

void watch_chat_looks(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                      engine::ResMut<ChatWindowFile> file) {
    if (!host) return;
    // The take calls need mutable access every frame; going around change detection keeps that
    // from marking the host as changed each time.
    Host& vm = (*host).bypass_change_detection();
    // Kept as three separate statements: joined in one condition, the first true answer would skip
    // the remaining calls and leave their changes to count in a later frame.
    const bool windows = !vm.take_chat_window_changes().empty();
    const bool colours = vm.take_chat_color_changes();
    const bool recruitment = vm.take_guild_recruitment_change();
    // edit() marks the record as changed, so it is called only when there is something to note.
    if (windows || colours || recruitment) note_change(file.edit(), vm.session(), now_of(time));
}

void save_chat_looks(engine::Option<engine::NonSendMut<Host>> host, engine::Res<channels::ChannelState> state,
                     engine::ResMut<ChatWindowFile> file, engine::MessageReader<engine::AppExit> exits,
                     engine::Option<engine::Res<engine::RealTime>> time) {
    // Must be asked before the messages are marked as read, or exiting would always come out
    // false.
    const bool exiting = !exits.is_empty();
    exits.mark_all_read();
    if (!host) return;
    // Nothing watches the record for changes; a flush only settles its own bookkeeping.
    flush((*host).bypass_change_detection(), *state, file.bypass_change_detection(), exiting, now_of(time));
}

void flush(Host& host, const channels::ChannelState& state, ChatWindowFile& file, bool exiting, Clock::time_point now) {
    // Runs before anything is collected, so a frame with nothing to write does not gather the
    // looks. It also clears the dirty flag when it answers a path.
    const std::optional<std::filesystem::path> path = begin_flush(file, host.session(), exiting, now);
    if (!path) return;
    // Held in a local because write receives only a span over the looks.
    const auto looks = host.chat_window_looks();
    (void)write(*path, state.zone_mask, looks, host.chat_colors(), state.custom, host.guild_recruitment_mode() != 0);
}

// Must run while the dying interpreter is still installed, because the looks, colours and
// recruitment mode are read from it.
void fold_dying_vm_chat_cache(engine::World& world) {
    auto* file = world.res_mut<ChatWindowFile>();
    const auto* state = world.res<channels::ChannelState>();
    Host* vm = ui_script::installed_vm(world);
    if (file == nullptr || state == nullptr || vm == nullptr) return;
    // Passing true for exiting writes even when nothing is dirty or the last change is under a
    // second old; begin_flush still requires that this session restored a character.
    flush(*vm, *state, *file, true, engine::SteadyClock::now());
}

void restore_chat_looks(engine::World& world, Host& host) {
    const auto* roster = world.res<char_select::Roster>();
    auto* state = world.res_mut<channels::ChannelState>();
    auto* file = world.res_mut<ChatWindowFile>();
    if (roster == nullptr || state == nullptr || file == nullptr) return;
    // The character that entered the world names the file; the roster's selected row can be another
    // one after a login by name.
    const std::optional<CharacterIdentity> who = ui_macro::identity(*roster);
    // Leaves before the memo is touched, so a later call that does know the character can still
    // restore.
    if (!who) return;

    // None means this interpreter already restored this character; going on would overwrite its
    // present looks with those of the file.
    std::optional<Parsed> parsed = restore(*file, *who, host.session(), shortcut_rows(*state), auto_join_rows(*state));
    if (!parsed) return;
    // The mask is always seated from here on: the file's, or the automatically joined channels'.
    state->zone_mask = parsed->zone_mask;
    // flush writes the custom channels from this record, not from the interface, so without this
    // step the next write would drop the ones the file held.
    state->custom = parsed->custom_channels;
    hand_over(host, *parsed);
    // The joins are only requests to the session. Without a command queue they are skipped, but
    // the names stay in the channel record and are saved again.
    if (auto* commands = world.res_mut<net::NetCommands>())
        for (const std::string& name : parsed->custom_channels)
            (void)commands->send(net::ClientCommand::make<net::ClientCommandKind::JoinChannel>(name, std::string()));
}

// The record must exist before the systems run, since both take it as a required resource.
void plugin(engine::App& app) {
    app.world().init_resource<ChatWindowFile>();
    app.add_systems(engine::Update, engine::system<&watch_chat_looks>("quarnel_app::ui_chat::settings::watch_chat_looks")
                                        .after(UiInput)
                                        .in_set(char_select::InWorldGated));
    app.add_systems(engine::Update, engine::system<&save_chat_looks>("quarnel_app::ui_chat::settings::save_chat_looks")
                                        .after(UiInput)
                                        .in_set(char_select::InWorldGated));
    // This run is not tied to the in-world gate. What holds it back is the restored memo: if the
    // interpreter restored no character, begin_flush answers none.
    shutdown::on_app_exit(app,
                          engine::system<&save_chat_looks>("quarnel_app::ui_chat::settings::save_chat_looks_at_exit"));
}

}  // namespace quarnel_app::ui_chat::settings
