// The arena without a game installation: nothing of the world can load, so instead of a loading
// cover that waits for ground that never comes it says, on screen and in the log, where it looked
// for a game's Data folder and how to point it at one (or at the generated installation).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/fwd.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace engine {
struct Image;
template <class A>
class Assets;
}  // namespace engine

namespace quarnel_app::skarrow::no_install {

// The marker of the notice's root node.
struct NoInstallNotice {};

// The generated installation beside a build's programs (the build folder's
// fixture-installation/Data, one level above the folder of the programs), when it exists.
std::optional<std::filesystem::path> generated_installation(const std::optional<std::filesystem::path>& exe_folder);

// The notice's lines: a title, the folders looked in and how to name a Data folder, or the
// generated installation when there is one.
std::vector<std::string> notice_lines(const std::vector<std::filesystem::path>& looked_in,
                                      const std::optional<std::filesystem::path>& generated);
// The same as one log line.
std::string notice_log_line(const std::vector<std::filesystem::path>& looked_in,
                            const std::optional<std::filesystem::path>& generated);

// In the first frame without `WorldAssets`: logs the notice and shows it over the whole window.
void show_notice(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                 engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images, engine::Local<bool> done);

}  // namespace quarnel_app::skarrow::no_install
