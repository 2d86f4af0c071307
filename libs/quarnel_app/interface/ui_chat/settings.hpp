// The per-character chat settings file: the looks of the chat windows, the chat type colours, the
// custom channels to re-join, the joined zone channels and the guild-recruitment channel mode.
//
// The text keeps the grammar of the served game's own per-character chat cache, plus a marker line
// by which files written here are told from older or foreign ones. Reading never fails: malformed
// numbers read as 0, unknown keys and lines are skipped. The file operations below decide what a
// missing or unreadable file gives and write the file atomically.
//
// When: the interface lifecycle calls restore_chat_looks at interface entry (after the saved
// variables, before "PLAYER_LOGIN") and fold_dying_vm_chat_cache when an interpreter ends;
// plugin adds watch_chat_looks and save_chat_looks (after the interface input set, inside the
// in-world gate) and save_chat_looks once more to the exit frame.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/chat_types/state.hpp"
#include "quarnel_ui/script/chat_window/state.hpp"

namespace engine {
class App;
class World;
struct AppExit;
}  // namespace engine
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}

namespace quarnel_app::ui_chat::settings {

using quarnel_ui::script::chat_types::ChatTypeColor;
using quarnel_ui::script::chat_window::ChatWindowLook;

// The marker line of a file this program wrote.
inline constexpr std::string_view kMarker = "# quarnel-writer 2";

// One ChatChannels.dbc row as the reader needs it: zone channel id and its shortcut.
struct ShortcutRow {
    uint32_t id = 0;
    std::string shortcut;
};

// The content of one settings file.
struct Parsed {
    // (0-based frame index, look) in file order.
    std::vector<std::pair<size_t, ChatWindowLook>> windows;
    // (upper-case chat type name, red, green, blue) in file order.
    std::vector<ChatTypeColor> colours;
    std::vector<std::string> custom_channels;
    // Bit n-1 stands for zone channel id n.
    std::optional<uint32_t> zone_mask;
    bool recruitment_auto = true;
    uint8_t added_version = 0;
    // The text lacks the marker line.
    bool unmarked = true;

    bool operator==(const Parsed&) const = default;
};

// Reads the whole text; warns once per WINDOW line that has no usable number.
Parsed parse(std::string_view text, std::span<const ShortcutRow> shortcut_rows);

// Applies one window key to `look`, taking its values from the front of `rest` (advanced past what
// it consumed). Unknown keys consume nothing.
void apply_key(ChatWindowLook& look, std::string_view key, std::span<const std::string_view>& rest,
               std::span<const ShortcutRow> shortcut_rows);

// Gives a file of an older format the stock message groups added since (to window 1 for the
// general groups, to window 2 for the others), then puts every window's groups in table order.
void migrate(Parsed& parsed);

// What the writer needs: every chat frame's look in frame order and the other tables.
struct Content {
    std::span<const ChatWindowLook> looks;
    std::span<const ChatTypeColor> colours;
    std::span<const std::string> custom_channels;
    uint32_t zone_mask = 0;
    bool recruitment_auto = true;
};

// The whole file text, marker included.
std::string compose(const Content& content);

// ---- the file ----

// The settings of a character without a usable file: window 1's stock look listening to the
// automatically joined zone channels, nothing else, recruitment on.
Parsed defaults(std::span<const std::pair<std::string, uint32_t>> auto_join_rows);

struct Loaded {
    Parsed parsed;
    // Where the file may be written; none when the unreadable file could not be moved aside (its
    // settings would otherwise be lost by the next write).
    std::optional<std::filesystem::path> writable;
    bool from_disk = false;  // read and parsed (migrated), not the defaults
};

// Reads, parses and migrates the file at `path`. A missing file silently gives the defaults. A file
// that exists but cannot be read, or is not UTF-8 text, logs a warning and gives the defaults; it is
// first renamed to the same name plus ".bad", so that writing the defaults never replaces it.
Loaded load(const std::filesystem::path& path, std::span<const ShortcutRow> shortcut_rows,
            std::span<const std::pair<std::string, uint32_t>> auto_join_rows);

// The path of the copy an unreadable file is kept as.
std::filesystem::path kept_aside_path(const std::filesystem::path& path);

// Brings a file without the marker up to date: window 1 (frame index 0) gains the automatically
// joined channels it lacks, the zone mask gains their bits. Returns whether it applied (the
// caller then marks the settings dirty so the repaired file is written).
bool repair_unmarked(Parsed& parsed, std::span<const std::pair<std::string, uint32_t>> auto_join_rows,
                     uint32_t auto_join_bits);

// Whether a flush writes: at exit whenever the file was restored; otherwise when dirty and either no
// change time is known or a whole second has passed since it.
using Clock = std::chrono::steady_clock;
bool should_write(std::optional<Clock::time_point> last_change, bool exiting, bool dirty, bool restored,
                  Clock::time_point now);

// Composes and writes the file; refuses without a seated zone mask. Logs the refusal or the write
// failure as a warning; returns whether the file was written.
bool write(const std::filesystem::path& path, std::optional<uint32_t> zone_mask, std::span<const ChatWindowLook> looks,
           std::span<const ChatTypeColor> colours, std::span<const std::string> custom_channels,
           bool recruitment_auto);

// ---- the file of the current interface interpreter ----

// Interpreters are told apart by their session numbers (0: none).
struct ChatWindowFile {
    // The current character's file; none before the first restore, without a per-user folder, and
    // when an unreadable file could not be kept aside.
    std::optional<std::filesystem::path> path;
    // The character whose file the interpreter restored; forgotten when the interpreter changes.
    ui_script::VmMemo<std::optional<CharacterIdentity>> restored;
    std::optional<Clock::time_point> last_change;
    // The interface changed something since the last write; a flag raised by another interpreter
    // counts as clear.
    uint64_t dirty_owner = 0;
    bool dirty = false;
};

// The interface of interpreter `session` changed a window, a colour or the recruitment mode.
void note_change(ChatWindowFile& file, uint64_t session, Clock::time_point now);

// Reads the character's file (or takes the defaults) once per interpreter and character; none when
// this interpreter already restored this character. The result's zone mask is always set: the
// file's (repaired) mask, else the automatically joined channels' bits. A file without the marker
// is repaired and marked dirty, so the next flush writes it.
std::optional<Parsed> restore(ChatWindowFile& file, const CharacterIdentity& who, uint64_t session,
                              std::span<const ShortcutRow> shortcut_rows,
                              std::span<const std::pair<std::string, uint32_t>> auto_join_rows);

// The first half of a flush for interpreter `session`: settles the ownership of the restored
// character and of the dirty flag, decides, and on "write" clears the flag and answers the path to
// write (none: nothing to write).
std::optional<std::filesystem::path> begin_flush(ChatWindowFile& file, uint64_t session, bool exiting,
                                                 Clock::time_point now);

// Hands restored settings to the interface: the recruitment mode, the colours and the window looks,
// then "UPDATE_CHAT_WINDOWS" and one "UPDATE_CHAT_COLOR" (name, red, green, blue as 0-1) for every
// row of the colour table.
void hand_over(quarnel_ui::script::UiScript& host, const Parsed& parsed);

// ---- the systems, the lifecycle's two calls and the plug-in ----

using Host = quarnel_ui::script::UiScript;

// Notes every change the interface reports (a chat window, the colours, the recruitment mode), all
// three asked every frame so none is left to count later.
void watch_chat_looks(engine::Option<engine::NonSendMut<Host>> host, engine::Option<engine::Res<engine::RealTime>> time,
                      engine::ResMut<ChatWindowFile> file);
// A flush, exiting when an application-exit message is unread this frame.
void save_chat_looks(engine::Option<engine::NonSendMut<Host>> host, engine::Res<channels::ChannelState> state,
                     engine::ResMut<ChatWindowFile> file, engine::MessageReader<engine::AppExit> exits,
                     engine::Option<engine::Res<engine::RealTime>> time);
// Decides whether to write and writes the interface's present looks and colours with the channel
// record's custom channels and zone mask.
void flush(Host& host, const channels::ChannelState& state, ChatWindowFile& file, bool exiting, Clock::time_point now);

// An interpreter is about to be dropped: its settings are written one last time when it restored
// them. Nothing without the file's record, the script host or the channel record.
void fold_dying_vm_chat_cache(engine::World& world);
// Interface entry: reads the character's file once per interpreter and character (or takes the
// defaults), seats the channel record's zone mask and custom channels, hands the looks, colours and
// recruitment mode to the interface and asks to re-join the custom channels.
void restore_chat_looks(engine::World& world, Host& host);

// Creates the file's record and adds the systems.
void plugin(engine::App& app);

}  // namespace quarnel_app::ui_chat::settings
