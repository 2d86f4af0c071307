// What the two halves of the self-update share: the failure of a download or of a step that works
// on files and tools, the outside tools and the one runner they go through, the inputs a test may
// replace (tool paths, the public key, the program's own path), and the report the check thread
// hands to the main thread.
//
// Files:
//   common.*   these records and run_tool
//   file.*     the update file: signature, rows, version keys, channels, staging folders, digests
//   check.*    startup, check, fetch, poll_line
//   install.*  install, the launch record, on_exit
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarnel_app::skarrow::update {

using Path = std::filesystem::path;

// Why a download or a file/tool step failed.
struct FetchError {
    enum class Kind : uint8_t { Channel, Name, Status, Io };
    Kind kind = Kind::Io;
    int32_t status = 0;  // Status: the tool's exit status
    std::string text;    // Io: the operating system's error text
    bool operator==(const FetchError&) const = default;

    static FetchError channel() { return {Kind::Channel, 0, {}}; }
    static FetchError name() { return {Kind::Name, 0, {}}; }
    static FetchError exit_status(int32_t s) { return {Kind::Status, s, {}}; }
    static FetchError io(std::string t) { return {Kind::Io, 0, std::move(t)}; }
};

// Channel, Name, Status(3), Io("No such file or directory").
std::string printed(const FetchError& error);
// The text in double quotes, a quote or a backslash in it escaped with a backslash.
std::string quoted_text(std::string_view text);

// "<version> is ready — it installs when you quit."
std::string ready_text(std::string_view version);
// "update: <text>" as a line of its own on standard error.
void print_line(std::string_view text);

// The outside programs, at their fixed paths unless a test replaces them.
struct Tools {
    Path curl = "/usr/bin/curl";
    Path ditto = "/usr/bin/ditto";
    Path codesign = "/usr/bin/codesign";
};

using PublicKey = std::array<uint8_t, 32>;

// The release channel's Ed25519 public key.
extern const PublicKey BUILT_IN_KEY;
// The application's identifier, which an update file's "bundle" row must name.
inline constexpr std::string_view APP_IDENTIFIER = "org.quarnel.kelvane";
// The platform word of this build.
inline constexpr std::string_view PLATFORM = "windows";
// The update file's name in <home>/updates and the most of it that is ever read; the archive's name
// in a staging folder.
inline constexpr std::string_view UPDATE_FILE = "tovrin-update.txt";
inline constexpr uint64_t UPDATE_FILE_LIMIT = 65536;
inline constexpr std::string_view ARCHIVE = "artifact.zip";

// Optional world resource: what startup and on_exit use in place of the fixed tools, the built-in
// key and the running program's own path (/proc/self/exe). Absent: the defaults.
struct UpdateSetup {
    Tools tools{};
    PublicKey key = BUILT_IN_KEY;
    std::optional<Path> program;
};

// Runs `program` with `args` as a child process, its output streams dropped, and waits for it.
// The exit status (a signal death gives 128 + the signal), or Io when it cannot be started.
std::expected<int32_t, FetchError> run_tool(const Path& program, const std::vector<std::string>& args);

// What a successful check hands on.
struct Install {
    std::string version;
    std::string commit;
    Path archive;
    bool operator==(const Install&) const = default;
};

// The check's report to the main thread.
struct Checking {
    bool operator==(const Checking&) const = default;
};
struct Off {
    bool operator==(const Off&) const = default;
};
struct Note {
    std::string text;
    bool operator==(const Note&) const = default;
};
using Progress = std::variant<Checking, Off, Install, Note>;

// The report channel: many senders, one receiver.
struct ReportChannel {
    std::mutex lock;
    std::vector<Progress> waiting;
    bool sender_gone = false;
};

// Resource: the current report and the receiving end, behind a lock.
struct UpdateLine {
    Progress state = Checking{};
    std::shared_ptr<ReportChannel> channel;
};

}  // namespace quarnel_app::skarrow::update
