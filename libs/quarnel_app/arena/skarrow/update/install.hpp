// Installation at exit and the launch record: on_exit moves a build the check left ready into the
// running bundle's place, keeping the old bundle beside it; the next start records its launch and,
// once that record reads back, deletes the old copy.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/fwd.hpp"
#include "quarnel_app/arena/skarrow/update/common.hpp"

namespace quarnel_app::skarrow::update {

struct BundlePaths {
    Path bundle;    // …/Game.app
    Path previous;  // …/Game.previous.app
    bool operator==(const BundlePaths&) const = default;
};

// The bundle a program at …/X.app/Contents/MacOS/program runs from; none outside a bundle.
std::optional<BundlePaths> install(const Path& program);

// The running program's own path: UpdateSetup's when given, else /proc/self/exe; none when it
// cannot be read.
std::optional<Path> running_program(const UpdateSetup* setup);

// The launch record step of start-up: writes <staging of version>/launched with the commit, reads it
// back and, when it matches and a previous copy exists, deletes that copy. Prints its own failure.
void confirm_launch(const Path& home, std::string_view version, std::string_view commit, const BundlePaths& paths);
// The same step, returning its failure instead of printing it.
std::expected<void, FetchError> record_launch(const Path& home, std::string_view version, std::string_view commit,
                                              const BundlePaths& paths);

// Installs the ready build `ready` over the bundle: checks the archive again against the signed
// update file in <home>/updates, unpacks it into a cleared staging folder, checks the unpacked
// application's signature and swaps it in. The failure is the text printed after "not installed: ".
std::expected<void, std::string> install_ready(const Install& ready, const Path& home, const BundlePaths& paths,
                                               const Tools& tools, const PublicKey& key);

// After the main loop: installs a ready update (UpdateLine in the app's world).
void on_exit(engine::App& app);

}  // namespace quarnel_app::skarrow::update
