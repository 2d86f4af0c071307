// The chat and combat log files: while the interface has logging switched on, every line the chat
// frames show is appended, stamped with the local time, to "ChatLog.txt" or "CombatLog.txt" in the
// per-user "Logs" folder. The files are only ever appended to, so lines accumulate across sessions;
// a write that fails closes that log instead of retrying.
//
// The chat window routing records every line it delivers; plugin adds sync_chat_logging, which
// follows the interface's logging switches, every frame after the interface input set, inside the
// in-world gate.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"

namespace engine {
class App;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_chat::frames {
struct ChatWindows;
}

namespace quarnel_app::ui_chat::logging {

using WallTime = ui_script::load_log::WallTime;

// The two logs, by their index.
enum class Which : uint8_t { Chat = 0, Combat = 1 };

// The number of the first combat-log kind of the chat event kinds (CHAT_MSG_COMBAT_MISC_INFO);
// it and every kind after it go to the combat log.
inline constexpr uint8_t kFirstCombatKind = 38;
// The log a line of the given chat event kind (by its number) is recorded in.
constexpr Which log_for_kind(uint8_t kind) { return kind >= kFirstCombatKind ? Which::Combat : Which::Chat; }

// "ChatLog.txt" or "CombatLog.txt".
std::string_view file_name(Which which);

// "M/D HH:MM:SS.mmm": month and day without leading zeros, the rest zero-padded.
std::string stamp(const WallTime& at);
// The stamp of the local time now.
std::string stamp();

// The two log files, closed at start. A log is open exactly while it is switched on and opening
// succeeded.
class ChatLogFiles {
public:
    using HomeSource = std::function<std::optional<std::filesystem::path>()>;
    using Clock = std::function<WallTime()>;

    // The per-user folder and the local time.
    ChatLogFiles();
    // Tests give their own folder and time source.
    ChatLogFiles(HomeSource home, Clock clock);
    ~ChatLogFiles();
    ChatLogFiles(ChatLogFiles&& other) noexcept;
    ChatLogFiles& operator=(ChatLogFiles&& other) noexcept;
    ChatLogFiles(const ChatLogFiles&) = delete;
    ChatLogFiles& operator=(const ChatLogFiles&) = delete;

    // Off closes the file; on opens <home>/Logs/<file name> for appending unless it is already
    // open. Without a per-user folder nothing happens; a folder or file that cannot be opened
    // logs one warning and leaves the log closed.
    void set(Which which, bool on);
    // Appends "<stamp>  <text>\n" to an open log in one write; nothing when it is closed. A failed
    // write closes the log silently.
    void record(Which which, std::string_view text);
    bool is_open(Which which) const;

private:
    void close(Which which);

    HomeSource home_;
    Clock clock_;
    std::array<int, 2> fds_{-1, -1};
};

// Applies the interface's logging switches when it reports a change since the last call: the
// chat log to the chat flag, then the combat log to the combat flag. Nothing without a script host.
void apply_logging_changes(quarnel_ui::script::UiScript* script, ChatLogFiles& files);
// The same on the chat windows' log files.
void sync_chat_logging(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                       engine::ResMut<frames::ChatWindows> windows);

// Adds sync_chat_logging.
void plugin(engine::App& app);

}  // namespace quarnel_app::ui_chat::logging
