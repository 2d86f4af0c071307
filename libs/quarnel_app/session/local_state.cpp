/*
 * Decides which folder holds the client's own files, builds the paths below it, and reads, writes
 * and removes files. The named paths go through under_home to home(), which gathers the inputs,
 * lets choose_home pick and, when a legacy folder is named, has its entries moved over once before
 * the folder is handed out. Without a home these functions return nothing, so callers must cope
 * with having nowhere to store.
 */
#include "quarnel_app/session/local_state.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <unicode/uchar.h>
#include <utf8proc.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_formats/atomic_file.hpp"

namespace quarnel_app::local_state {

namespace fs = std::filesystem;

namespace {

std::optional<Path> executable_folder() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty() || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

// The migration runs once per process; a concurrent caller of home() waits for it.
std::mutex g_migration_mutex;
bool g_migrated = false;

void migrate_once(const Path& from, const Path& to) {
    std::lock_guard lock(g_migration_mutex);
    if (g_migrated) return;
    // Set before the work, so a partly failed move is not tried again in this process, and later
    // calls return at once whatever folders they pass.
    g_migrated = true;
    const std::size_t moved = migrate(from, to);
    if (moved > 0) engine::log::info("state: moved {} entries from beside the binary into {}", moved, to.string());
}

std::optional<Path> under_home(std::string_view name) {
    auto h = home();
    if (!h) return std::nullopt;
    return *h / name;
}

std::string character_stem(std::string_view realm, std::string_view character) {
    // file_token turns a hyphen into an underscore, so the one hyphen in the stem is the
    // separator: realm North-Vale and character Ann give North_Vale-Ann.
    return file_token(realm) + "-" + file_token(character);
}

// Letters are told by the Unicode Alphabetic property, which also takes in symbols and marks that
// read as letters (circled letters, the iota subscript); utf8proc has only general categories, so
// the property comes from ICU.
bool is_token_char(utf8proc_int32_t cp) {
    // ASCII is settled without the Unicode tables: only letters and digits pass, so dots, slashes
    // and spaces become underscores in file_token.
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    if (u_hasBinaryProperty(UChar32(cp), UCHAR_ALPHABETIC)) return true;
    switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The order is a precedence: capture gives no home at all, then come QUARNEL_HOME, the platform's
// data folder and last the legacy folder beside the binary. Only the data-folder case names a
// folder to migrate from.
HomeChoice choose_home(const HomeInputs& in) {
    if (in.capture) return {};
    // A present QUARNEL_HOME is taken as given, the empty value too (the working folder): whoever
    // sets it chose the folder, so nothing is migrated into it.
    if (in.quarnel_home) return {Path(*in.quarnel_home), std::nullopt};
    if (in.data_home) {
        HomeChoice c{*in.data_home / kApplicationId, std::nullopt};
        if (in.exe_folder) c.migrate_from = *in.exe_folder / kLegacyFolder;
        return c;
    }
    if (in.exe_folder) return {*in.exe_folder / kLegacyFolder, std::nullopt};
    return {};
}

HomeInputs home_inputs() {
    HomeInputs in;
    in.capture = quarnel_assets::switches::capture.set();
    in.quarnel_home = quarnel_app::switches::home.var();
    // The local application data of this platform: $XDG_DATA_HOME, else ~/.local/share. Relative
    // values are ignored, as the base-directory rules ask.
    if (auto xdg = engine::env::var("XDG_DATA_HOME"); xdg && !xdg->empty() && Path(*xdg).is_absolute())
        in.data_home = Path(*xdg);
    else if (auto h = engine::env::var("HOME"); h && !h->empty() && Path(*h).is_absolute())
        in.data_home = Path(*h) / ".local" / "share";
    in.exe_folder = executable_folder();
    return in;
}

std::optional<Path> home() {
    const HomeChoice c = choose_home(home_inputs());
    // Migration comes before the return, so the caller already finds the moved files in the folder
    // it gets.
    if (c.home && c.migrate_from) migrate_once(*c.migrate_from, *c.home);
    return c.home;
}

void reset_migration_for_tests() {
    std::lock_guard lock(g_migration_mutex);
    g_migrated = false;
}

// Works by character, not by byte: a valid three-byte symbol becomes one underscore, while two
// stray bytes become two. Accepted characters are copied with their original bytes.
std::string file_token(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
    utf8proc_ssize_t left = utf8proc_ssize_t(name.size());
    while (left > 0) {
        utf8proc_int32_t cp = -1;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) {
            // A byte that starts no valid character is one character of its own.
            out += '_';
            ++p;
            --left;
            continue;
        }
        if (is_token_char(cp))
            out.append(reinterpret_cast<const char*>(p), size_t(n));
        else
            out += '_';
        p += n;
        left -= n;
    }
    // An empty name is the one input that leaves nothing here, since each character adds at least
    // one byte.
    if (out.empty()) out = "unknown";
    return out;
}

std::optional<Path> shots_path() { return under_home("shots.txt"); }
std::optional<Path> diagnostics_dir() { return under_home("Diagnostics"); }
std::optional<Path> fps_journal_path() {
    auto d = diagnostics_dir();
    if (!d) return std::nullopt;
    return *d / "fps-journal.csv";
}
std::optional<Path> saved_account_path() { return under_home("account"); }
std::optional<Path> saved_variables_path() { return under_home("saved-variables.lua"); }
std::optional<Path> addon_saved_account_dir() { return under_home("saved"); }
std::optional<Path> logs_dir() { return under_home("Logs"); }

std::optional<Path> addons_state_path(std::string_view realm, std::string_view character) {
    auto d = under_home("addons");
    if (!d) return std::nullopt;
    return *d / (character_stem(realm, character) + ".txt");
}
std::optional<Path> chat_character_path(std::string_view realm, std::string_view character) {
    auto d = under_home("chat");
    if (!d) return std::nullopt;
    return *d / (character_stem(realm, character) + ".txt");
}
std::optional<Path> layout_character_path(std::string_view realm, std::string_view character) {
    auto d = under_home("layout");
    if (!d) return std::nullopt;
    return *d / (character_stem(realm, character) + ".txt");
}
std::optional<Path> addon_saved_character_dir(std::string_view realm, std::string_view character) {
    // The per-character folders lie inside the folder that addon_saved_account_dir returns.
    auto d = under_home("saved");
    if (!d) return std::nullopt;
    return *d / character_stem(realm, character);
}

Path temporary_for(const Path& path) { return quarnel_formats::atomic_file::temporary_for(path); }

std::expected<void, std::error_code> write_atomic_bytes(const Path& path, std::span<const uint8_t> bytes) {
    return quarnel_formats::atomic_file::write_atomic_bytes(path, bytes);
}

std::expected<std::vector<uint8_t>, std::error_code> read(const Path& path) {
    // Plain descriptors rather than a stream: a stream opens a folder and then throws on its first
    // read, and folds every open failure into one bit.
    auto os_error = [] { return std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category())); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return os_error();
    // Declared after the check for a failed open, so only a valid descriptor is closed. The error
    // returns build their error_code before this destructor runs, so close cannot change the errno
    // they report.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return os_error();
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    std::vector<uint8_t> out;
    // The size is only a hint for the reservation. The loop goes on until read returns 0, so a
    // file that grows meanwhile or reports size 0 is still read to its end.
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(size_t(st.st_size));
    uint8_t buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal broke in before any data was read, so the same read is tried again.
            if (errno == EINTR) continue;
            return os_error();
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::expected<void, std::error_code> remove_file(const Path& path) {
    // A file that is already gone counts as removed. For a symbolic link, unlink takes away the
    // link and not its target.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return std::unexpected(std::error_code(errno, std::generic_category()));
}

std::size_t migrate(const Path& from, const Path& to) {
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    // A missing or unreadable source folder counts as nothing to move, not as an error.
    if (ec) return 0;
    // Listed first, so that moving entries out does not disturb the listing.
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        entries.push_back(*it);
    }
    std::size_t count = 0;
    for (const fs::directory_entry& entry : entries) {
        const Path dest = to / entry.path().filename();
        std::error_code probe;
        // What already stands in the new folder wins, and the old entry stays where it is. When
        // access is denied the probe cannot tell, so the entry is left alone too.
        if (fs::exists(dest, probe) || probe == std::errc::permission_denied) continue;
        std::error_code made;
        // Made only once there is something to move, so an empty source creates no folder.
        fs::create_directories(to, made);
        if (made) return count;
        std::error_code moved;
        // A rename cannot cross file systems; a file then falls back to the copy below, which
        // leaves the source in place.
        fs::rename(entry.path(), dest, moved);
        if (!moved) {
            ++count;
            continue;
        }
        std::error_code st;
        // copy_file does not copy folder trees, so a real folder that could not be renamed stays
        // in the old place and is not counted.
        if (entry.is_directory(st) && !entry.is_symlink(st)) continue;
        std::error_code copied;
        if (fs::copy_file(entry.path(), dest, copied) && !copied) ++count;
    }
    // Renamed and copied entries count alike: of three entries, one already present, one renamed
    // and one copied give 2.
    return count;
}

}  // namespace quarnel_app::local_state
