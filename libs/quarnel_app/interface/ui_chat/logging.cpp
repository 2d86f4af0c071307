// The chat and combat log files.
#include "quarnel_app/interface/ui_chat/logging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_chat::logging {

namespace {

std::size_t index(Which which) { return static_cast<std::size_t>(which); }

// Writes every byte or reports failure. A short write keeps going only while it makes progress and
// an interrupted one is retried a few times, so a failing disk ends the attempt instead of spinning.
bool write_all(int fd, std::string_view bytes) {
    int interrupted = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR && ++interrupted < 8) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string_view file_name(Which which) { return which == Which::Combat ? "CombatLog.txt" : "ChatLog.txt"; }

std::string stamp(const WallTime& at) {
    return fmt::format("{}/{} {:02}:{:02}:{:02}.{:03}", at.month, at.day, at.hour, at.minute, at.second,
                       at.millisecond);
}

std::string stamp() { return stamp(ui_script::load_log::local_now()); }

ChatLogFiles::ChatLogFiles() : ChatLogFiles(&local_state::home, &ui_script::load_log::local_now) {}

ChatLogFiles::ChatLogFiles(HomeSource home, Clock clock) : home_(std::move(home)), clock_(std::move(clock)) {}

ChatLogFiles::~ChatLogFiles() {
    close(Which::Chat);
    close(Which::Combat);
}

ChatLogFiles::ChatLogFiles(ChatLogFiles&& other) noexcept
    : home_(std::move(other.home_)), clock_(std::move(other.clock_)), fds_(std::exchange(other.fds_, {-1, -1})) {}

ChatLogFiles& ChatLogFiles::operator=(ChatLogFiles&& other) noexcept {
    if (this != &other) {
        close(Which::Chat);
        close(Which::Combat);
        home_ = std::move(other.home_);
        clock_ = std::move(other.clock_);
        fds_ = std::exchange(other.fds_, {-1, -1});
    }
    return *this;
}

void ChatLogFiles::close(Which which) {
    int& fd = fds_[index(which)];
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool ChatLogFiles::is_open(Which which) const { return fds_[index(which)] >= 0; }

void ChatLogFiles::set(Which which, bool on) {
    if (!on) {
        close(which);
        return;
    }
    if (is_open(which)) return;
    const std::optional<std::filesystem::path> home = home_ ? home_() : std::nullopt;
    if (!home) return;
    const std::filesystem::path folder = *home / "Logs";
    const std::filesystem::path path = folder / file_name(which);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        // Appending only: earlier lines, of this session or an older one, are never truncated. Not
        // blocking, so that a pipe left in the file's place is refused instead of stalling the frame.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd >= 0) {
            fds_[index(which)] = fd;
            engine::log::info("chat: logging to {}", path.string());
            return;
        }
        ec = std::error_code(errno, std::generic_category());
    }
    engine::log::warn("chat: cannot open {}: {}", path.string(), ec.message());
}

void ChatLogFiles::record(Which which, std::string_view text) {
    const int fd = fds_[index(which)];
    if (fd < 0) return;
    const std::string line = fmt::format("{}  {}\n", stamp(clock_()), text);
    // The interface's switch still says on; the log opens again only when it is switched off and on.
    if (!write_all(fd, line)) close(which);
}

void apply_logging_changes(quarnel_ui::script::UiScript* script, ChatLogFiles& files) {
    if (!script || !script->take_logging_changes()) return;
    const auto [chat, combat] = script->logging_flags();
    files.set(Which::Chat, chat);
    files.set(Which::Combat, combat);
}

void sync_chat_logging(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                       engine::ResMut<frames::ChatWindows> windows) {
    if (!host) return;
    // An opened or closed log file is nothing the chat windows' readers follow.
    apply_logging_changes(&(*host).bypass_change_detection(), windows.bypass_change_detection().files);
}

void plugin(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&sync_chat_logging>("quarnel_app::ui_chat::logging::sync_chat_logging")
                                        .after(UiInput)
                                        .in_set(char_select::InWorldGated));
}

}  // namespace quarnel_app::ui_chat::logging
