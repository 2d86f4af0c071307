/*
 * Tells the player that no game data was found, once in the log and once as a picture over the
 * window. show_notice drives it: it collects the folders that were searched and, where one exists,
 * the generated installation, then hands the same two values to both wording functions, so the log
 * and the screen agree. The screen text is drawn into an image rather than laid out as text nodes,
 * and hangs as an image node under a marked root.
 */
#include "quarnel_app/arena/skarrow/no_install.hpp"

#include <system_error>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/hud_layout.hpp"
#include "quarnel_app/arena/skarrow/notice_card.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_world/terrain/world_art.hpp"

namespace quarnel_app::skarrow::no_install {

namespace {

const engine::log::Target kTarget{"quarnel_app::skarrow::no_install"};

// Above every screen of the arena and its tooltips.
constexpr std::int32_t kNoticeZ = hud::Z_TOOLTIP + 10;

}  // namespace

// The path alone decides the place: programs in /work/build/bin give
// /work/build/fixture-installation/Data. A folder without a parent, such as the bare relative path
// "bin", gives nothing.
std::optional<std::filesystem::path> generated_installation(const std::optional<std::filesystem::path>& exe_folder) {
    if (!exe_folder || !exe_folder->has_parent_path()) return std::nullopt;
    const auto data = exe_folder->parent_path() / "fixture-installation" / "Data";
    std::error_code ec;
    // With the error code passed in, a missing or unreadable path counts as no directory instead
    // of throwing.
    if (!std::filesystem::is_directory(data, ec)) return std::nullopt;
    return data;
}

std::vector<std::string> notice_lines(const std::vector<std::filesystem::path>& looked_in,
                                      const std::optional<std::filesystem::path>& generated) {
    // Each entry becomes one row of the card, so the empty strings are spacing. The title has to
    // stay first, because the card colours its first line differently.
    std::vector<std::string> out{"No game installation found", ""};
    if (looked_in.empty()) {
        out.emplace_back("QUARNEL_DATA is set but empty, so no folder was looked in.");
    } else {
        out.emplace_back("Looked for a game's Data folder in:");
        for (const auto& p : looked_in) out.push_back("  " + p.string());
    }
    out.emplace_back("");
    out.emplace_back("Start the program with QUARNEL_DATA naming a game's Data folder:");
    out.emplace_back("  QUARNEL_DATA=/path/to/Data kelvane");
    if (generated) {
        out.emplace_back("or naming the generated installation (a small test world):");
        out.push_back("  QUARNEL_DATA=" + generated->string());
    } else {
        out.emplace_back("or start it with `make run`, which uses the generated installation.");
    }
    out.emplace_back("");
    out.emplace_back("Close the window to quit.");
    return out;
}

std::string notice_log_line(const std::vector<std::filesystem::path>& looked_in,
                            const std::optional<std::filesystem::path>& generated) {
    std::vector<std::string> names;
    for (const auto& p : looked_in) names.push_back(p.string());
    const std::string where =
        generated ? fmt::format("or to the generated installation ({})", generated->string())
                  : std::string("or start it with `make run`, which uses the generated installation");
    return fmt::format(
        "skarrow: no game installation — looked in {}; the arena cannot load a world: set QUARNEL_DATA to a game's "
        "Data folder, {}",
        quarnel_world::terrain::candidate_list(names), where);
}

void show_notice(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                 engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images, engine::Local<bool> done) {
    // The exchange comes first, so the very first run settles the matter: if the assets exist
    // then, the flag is still set and no later frame shows the notice.
    if (std::exchange(*done, true) || assets) return;
    namespace install = quarnel_formats::install;
    const auto looked_in = install::candidates();
    const auto generated = generated_installation(install::executable_folder());
    // Logged before the image check, so a program without image assets still reports the problem.
    engine::log::warn(kTarget, "{}", notice_log_line(looked_in, generated));
    if (!images) return;
    const auto lines = notice_lines(looked_in, generated);
    engine::Image card = notice_card::card(lines, 2);
    // Read before the card is moved into the assets below; the node then takes one px per texel,
    // which keeps the pixel font unstretched.
    const auto size = card.size();
    const engine::Entity root =
        commands.spawn(NoInstallNotice{}, hud::centred_column(0), engine::GlobalZIndex{kNoticeZ}, engine::Visibility::Inherited,
                       engine::BackgroundColor{glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)})
            .id();
    engine::Node frame;
    frame.width = engine::Val::px(float(size.x));
    frame.height = engine::Val::px(float(size.y));
    engine::ImageNode image;
    image.image = (*images)->add(std::move(card));
    commands.spawn(frame, std::move(image), engine::Visibility::Inherited, engine::ChildOf{root});
}

}  // namespace quarnel_app::skarrow::no_install
