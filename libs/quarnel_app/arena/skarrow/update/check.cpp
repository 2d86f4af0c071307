// The check half of the self-update: start-up finds the bundle and confirms this launch, a thread of
// its own fetches the update file and the newer build's archive, and the per-frame poll takes its one
// report into UpdateLine.
#include "quarnel_app/arena/skarrow/update/check.hpp"

#include <pthread.h>

#include <cstdio>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/arena/skarrow/update/install.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::skarrow::update {

namespace {

// The downloader's own exit status for a transfer over --max-filesize. A body whose size the server
// never announced passes the downloader whatever its length, so fetch measures the file itself and
// reports that case the same way.
constexpr int32_t FILE_TOO_LARGE = 63;

}  // namespace

std::optional<Artifact> newer_artifact(const Update& update, std::string_view identifier, std::string_view running_version,
                                       std::string_view running_commit, std::string_view platform) {
    if (update.bundle != identifier) return std::nullopt;
    if (update.commit == running_commit) return std::nullopt;
    const auto running = version_key(running_version);
    if (!running) return std::nullopt;
    const auto offered = version_key(update.version);
    if (!offered) return std::nullopt;
    // Equal keys pass: the commits differ, so it is another build of the same version.
    if (*offered < *running) return std::nullopt;
    const Artifact* zip = zip_artifact(update, platform);
    return zip ? std::optional(*zip) : std::nullopt;
}

std::expected<void, FetchError> fetch(std::string_view url, const Path& destination, uint64_t limit, const Tools& tools) {
    if (!channel_ok(url)) return std::unexpected(FetchError::channel());
    std::error_code ec;
    if (destination.has_parent_path()) std::filesystem::create_directories(destination.parent_path(), ec);
    if (ec) return std::unexpected(FetchError::io(ec.message()));
    const std::vector<std::string> args = {
        "--fail",         "--silent", "--show-error",         "--connect-timeout", "20",
        "--max-time",     "900",      "--max-filesize",       std::to_string(limit),
        "--proto",        "=https",   "--output",             destination.string(),
        std::string(url),
    };
    const auto status = run_tool(tools.curl, args);
    if (!status) return std::unexpected(status.error());
    if (*status != 0) {
        std::filesystem::remove(destination, ec);
        return std::unexpected(FetchError::exit_status(*status));
    }
    // The downloader holds --max-filesize only against a size the server announces; a body sent
    // without one (closed connection, chunked) arrives whole, so the file itself is measured.
    const uintmax_t size = std::filesystem::file_size(destination, ec);
    if (!ec && size > limit) {
        std::filesystem::remove(destination, ec);
        return std::unexpected(FetchError::exit_status(FILE_TOO_LARGE));
    }
    return {};
}

Progress check(std::string_view url, std::string_view running_version, std::string_view running_commit,
               std::string_view identifier, std::string_view platform, const Path& home, const PublicKey& key,
               const Tools& tools) {
    if (url.empty()) return Off{};
    const Path file = home / "updates" / UPDATE_FILE;
    if (auto fetched = fetch(url, file, UPDATE_FILE_LIMIT, tools); !fetched)
        return Note{fmt::format("the update file did not come down: {}", printed(fetched.error()))};
    const auto text = read_update_text(file);
    if (!text) return Note{"the update file did not read"};
    const auto update = verify_and_parse(*text, key);
    if (!update) return Note{fmt::format("the update file was refused: {}", printed(update.error()))};
    const auto artifact = newer_artifact(*update, identifier, running_version, running_commit, platform);
    if (!artifact) return Note{"no newer build"};
    const auto staging = staging_dir(home, update->version);
    if (!staging) return Note{printed(FetchError::name())};
    const Path archive = *staging / ARCHIVE;
    // One byte over the announced size lets a longer archive fail the size test rather than pass
    // unnoticed; the largest size saturates instead of wrapping to no limit.
    const uint64_t limit = artifact->size == std::numeric_limits<uint64_t>::max() ? artifact->size : artifact->size + 1;
    if (auto fetched = fetch(artifact->url, archive, limit, tools); !fetched)
        return Note{fmt::format("the artifact did not come down: {}", printed(fetched.error()))};
    const auto digest = sha256_of_file(archive);
    if (!digest) return Note{"the artifact did not read"};
    if (!intact(*digest, *artifact)) {
        std::error_code ec;
        std::filesystem::remove(archive, ec);
        return Note{"the artifact is not what the file named"};
    }
    return Install{update->version, update->commit, archive};
}

void start_check(engine::World& world, const Path& home, std::string_view version, std::string_view commit,
                 const UpdateSetup& setup) {
    const auto url = quarnel_app::switches::update_url.var();
    if (!url || url->empty()) return;
    auto channel = std::make_shared<ReportChannel>();
    try {
        std::thread thread([channel, url = *url, version = std::string(version), commit = std::string(commit), home,
                            key = setup.key, tools = setup.tools] {
            pthread_setname_np(pthread_self(), "update-check");
            std::optional<Progress> report;
            try {
                report = check(url, version, commit, APP_IDENTIFIER, PLATFORM, home, key, tools);
            } catch (const std::exception& e) {
                report = Note{fmt::format("the check stopped: {}", e.what())};
            }
            std::lock_guard guard(channel->lock);
            channel->waiting.push_back(std::move(*report));
            channel->sender_gone = true;
        });
        thread.detach();
    } catch (const std::system_error&) {
        // No thread: the line stays at checking and the program runs on.
    }
    world.insert_resource(UpdateLine{Checking{}, std::move(channel)});
}

void startup(const quarnel_world::build_id::BuildId& build, engine::World& world) {
    const UpdateSetup setup = world.res<UpdateSetup>() ? *world.res<UpdateSetup>() : UpdateSetup{};
    const auto home = local_state::home();
    const auto program = running_program(&setup);
    if (!home || !program) return;
    const auto paths = install(*program);
    if (!paths) return;
    confirm_launch(*home, build.version, build.commit, *paths);
    start_check(world, *home, build.version, build.commit, setup);
}

void poll_line(engine::Option<engine::ResMut<UpdateLine>> line) {
    if (!line) return;
    const std::shared_ptr<ReportChannel> channel = (*line).get().channel;
    if (!channel) return;
    std::vector<Progress> reports;
    {
        std::lock_guard guard(channel->lock);
        reports.swap(channel->waiting);
    }
    if (reports.empty()) return;
    UpdateLine& state = (*line).edit();
    for (Progress& report : reports) {
        if (const auto* ready = std::get_if<Install>(&report))
            print_line(ready_text(ready->version));
        state.state = std::move(report);
    }
}

}  // namespace quarnel_app::skarrow::update
