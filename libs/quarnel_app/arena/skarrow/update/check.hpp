// The check for a newer build: at start-up, when the program runs from an application bundle and
// QUARNEL_UPDATE_URL names an HTTPS channel, a thread of its own fetches and verifies the update
// file, downloads the newer build's archive into its staging folder and reports to the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/arena/skarrow/update/common.hpp"
#include "quarnel_app/arena/skarrow/update/file.hpp"
#include "quarnel_world/build_id.hpp"

namespace quarnel_app::skarrow::update {

// Finds the bundle, confirms this launch, and starts the check thread when a channel is named.
// Reads UpdateSetup from the world when present.
void startup(const quarnel_world::build_id::BuildId& build, engine::World& world);

// Start-up's last steps, once the bundle is found and the launch confirmed: when QUARNEL_UPDATE_URL
// is set and not empty, starts the check thread "update-check" with the setup's key and tools and
// inserts UpdateLine (checking) with the receiving end of its report.
void start_check(engine::World& world, const Path& home, std::string_view version, std::string_view commit,
                 const UpdateSetup& setup);

// The check's decision on a verified update: the first "zip" artifact for `platform` when the update
// names `identifier`, is another build (its commit differs) and its version is not older; none
// otherwise (also when either version has no key).
std::optional<Artifact> newer_artifact(const Update& update, std::string_view identifier, std::string_view running_version,
                                       std::string_view running_commit, std::string_view platform);

// The whole check, as the thread runs it; returns its one report.
Progress check(std::string_view url, std::string_view running_version, std::string_view running_commit,
               std::string_view identifier, std::string_view platform, const Path& home, const PublicKey& key,
               const Tools& tools);

// One download with the outside downloader into `destination`, at most `limit` bytes.
std::expected<void, FetchError> fetch(std::string_view url, const Path& destination, uint64_t limit,
                                      const Tools& tools);

// Per frame: takes the waiting reports into UpdateLine; a ready one is announced on stderr.
void poll_line(engine::Option<engine::ResMut<UpdateLine>> line);

}  // namespace quarnel_app::skarrow::update
