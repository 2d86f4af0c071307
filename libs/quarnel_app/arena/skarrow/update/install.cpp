#include "quarnel_app/arena/skarrow/update/install.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/utf8.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/arena/skarrow/update/file.hpp"

namespace quarnel_app::skarrow::update {

namespace fs = std::filesystem;

// The library builds in unity batches beside check.cpp: the helpers get a name of their own.
namespace {
namespace install_steps {

constexpr std::string_view kRecord = "launched";
constexpr std::string_view kBundleSuffix = ".app";

FetchError io_error(const std::error_code& ec) { return FetchError::io(ec.message()); }

// Whether anything (a folder, a file, a dangling link) sits at `path`.
bool occupied(const Path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// The staging folder is writable by the user and hours may pass between the check and the exit, so
// the archive is held against the signed update file once more right before it is unpacked.
std::expected<void, std::string> still_intact(const Install& ready, const Path& home, const PublicKey& key) {
    // The file came down under the check's limit; one grown since is not read in.
    const auto text = read_update_text(home / "updates" / UPDATE_FILE);
    if (!text) return std::unexpected(std::string("the update file did not read"));
    const auto update = verify_and_parse(*text, key);
    if (!update) return std::unexpected(fmt::format("the update file was refused: {}", printed(update.error())));
    // The archive row the check took.
    const Artifact* artifact = zip_artifact(*update, PLATFORM);
    if (update->version != ready.version || update->commit != ready.commit || update->bundle != APP_IDENTIFIER ||
        !artifact)
        return std::unexpected(std::string("the update file names another build"));

    const std::string mismatch = "the artifact is not what the file named";
    // The size first, so a file swapped for a huge one is never hashed.
    std::error_code ec;
    const auto size = fs::file_size(ready.archive, ec);
    if (ec) return std::unexpected(std::string("the artifact did not read"));
    if (size != artifact->size) return std::unexpected(mismatch);
    const auto digest = sha256_of_file(ready.archive);
    if (!digest) return std::unexpected(std::string("the artifact did not read"));
    if (!intact(*digest, *artifact)) return std::unexpected(mismatch);
    return {};
}

// Whatever an earlier unpacking left in the staging folder goes, so that only this archive's
// contents can be picked up as the new application.
std::expected<void, FetchError> clear_staging(const Path& staging) {
    std::error_code ec;
    std::vector<Path> stale;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename();
        if (name != ARCHIVE && name != kRecord) stale.push_back(it->path());
    }
    if (ec) return std::unexpected(io_error(ec));
    for (const auto& path : stale) {
        fs::remove_all(path, ec);
        if (ec) return std::unexpected(io_error(ec));
    }
    return {};
}

// The unpacked application: the last entry, in the order the folder lists them, with the extension
// "app".
std::expected<Path, FetchError> unpacked_app(const Path& staging) {
    std::error_code ec;
    std::optional<Path> last;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kBundleSuffix) last = it->path();
    if (ec) return std::unexpected(io_error(ec));
    if (!last) return std::unexpected(FetchError::name());
    return *last;
}

std::expected<void, FetchError> run_checked(const Path& program, const std::vector<std::string>& args) {
    const auto status = run_tool(program, args);
    if (!status) return std::unexpected(status.error());
    if (*status != 0) return std::unexpected(FetchError::exit_status(*status));
    return {};
}

// The old bundle moves aside as the previous copy and the new application takes its place; when the
// second move fails the old bundle is moved back.
std::expected<void, FetchError> swap_in(const Path& app, const BundlePaths& paths) {
    std::error_code ec;
    if (occupied(paths.previous)) {
        fs::remove_all(paths.previous, ec);
        if (ec) return std::unexpected(io_error(ec));
    }
    fs::rename(paths.bundle, paths.previous, ec);
    if (ec) return std::unexpected(io_error(ec));
    fs::rename(app, paths.bundle, ec);
    if (ec) {
        std::error_code restore;
        fs::rename(paths.previous, paths.bundle, restore);
        return std::unexpected(io_error(ec));
    }
    return {};
}

template <class T>
std::expected<T, std::string> as_text(std::expected<T, FetchError> result) {
    if (!result) return std::unexpected(printed(result.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

}  // namespace install_steps
}  // namespace

std::optional<BundlePaths> install(const Path& program) {
    using namespace install_steps;
    const Path macos = program.parent_path();
    if (macos.filename() != "MacOS") return std::nullopt;
    const Path contents = macos.parent_path();
    if (contents.filename() != "Contents") return std::nullopt;
    const Path bundle = contents.parent_path();
    const std::string name = bundle.filename().string();
    if (name.size() < kBundleSuffix.size() || !name.ends_with(kBundleSuffix) || !engine::utf8::valid(name))
        return std::nullopt;
    const std::string stem = name.substr(0, name.size() - kBundleSuffix.size());
    return BundlePaths{bundle, bundle.parent_path() / fmt::format("{}.previous.app", stem)};
}

std::optional<Path> running_program(const UpdateSetup* setup) {
    if (setup && setup->program) return *setup->program;
    std::error_code ec;
    Path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self;
}

std::expected<void, FetchError> record_launch(const Path& home, std::string_view version, std::string_view commit,
                                              const BundlePaths& paths) {
    using namespace install_steps;
    const auto staging = staging_dir(home, version);
    if (!staging) return std::unexpected(FetchError::name());
    std::error_code ec;
    fs::create_directories(*staging, ec);
    if (ec) return std::unexpected(io_error(ec));
    const Path record = *staging / kRecord;
    if (auto written = local_state::write_atomic(record, fmt::format("{}\n", commit)); !written)
        return std::unexpected(io_error(written.error()));

    const auto back = local_state::read(record);
    if (!back) return {};
    const std::string_view text(reinterpret_cast<const char*>(back->data()), back->size());
    if (trimmed(text) != commit || !occupied(paths.previous)) return {};
    fs::remove_all(paths.previous, ec);
    if (ec) return std::unexpected(io_error(ec));
    return {};
}

void confirm_launch(const Path& home, std::string_view version, std::string_view commit, const BundlePaths& paths) {
    using namespace install_steps;
    if (auto done = record_launch(home, version, commit, paths); !done)
        print_line(fmt::format("the launch record: {}", printed(done.error())));
}

std::expected<void, std::string> install_ready(const Install& ready, const Path& home, const BundlePaths& paths,
                                               const Tools& tools, const PublicKey& key) {
    using namespace install_steps;
    const auto staging = staging_dir(home, ready.version);
    if (!staging) return std::unexpected(printed(FetchError::name()));
    if (auto ok = still_intact(ready, home, key); !ok) return ok;
    if (auto ok = as_text(clear_staging(*staging)); !ok) return ok;
    if (auto ok = as_text(run_checked(tools.ditto, {"-x", "-k", ready.archive.string(), staging->string()})); !ok)
        return ok;
    const auto app = as_text(unpacked_app(*staging));
    if (!app) return std::unexpected(app.error());
    if (auto ok = as_text(run_checked(tools.codesign, {"--verify", "--deep", "--strict", app->string()})); !ok)
        return ok;
    return as_text(swap_in(*app, paths));
}

void on_exit(engine::App& app) {
    using namespace install_steps;
    const engine::World& world = app.world();
    const auto* line = world.res<UpdateLine>();
    const auto* ready = line ? std::get_if<Install>(&line->state) : nullptr;
    if (!ready) return;
    const auto home = local_state::home();
    if (!home) return;
    const auto* setup = world.res<UpdateSetup>();
    const auto program = running_program(setup);
    const auto paths = program ? install(*program) : std::nullopt;
    if (!paths) return;

    const UpdateSetup defaults;
    const UpdateSetup& use = setup ? *setup : defaults;
    if (auto done = install_ready(*ready, *home, *paths, use.tools, use.key); !done)
        print_line(fmt::format("not installed: {}", done.error()));
    else
        print_line(fmt::format("installed for the next launch \u2014 {}", ready_text(ready->version)));
}

}  // namespace quarnel_app::skarrow::update
