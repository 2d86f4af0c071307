// The addons' saved variables: per addon one file of its account-wide variables in the folder
// "saved" and one of its per-character variables in "saved/<realm>-<character>", each named by the
// addon's folder name and ".lua". The script host reads them while each addon loads; this module
// writes them at the end of the session, for the addons loaded in it, never over a held file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_saved {

// The two header lines of every per-addon file, each ended by a line feed.
inline constexpr std::string_view ADDON_FILE_HEADER =
    "-- quarnel per-addon saved variables.\n"
    "-- Written at logout/exit from the live globals; executed as a Lua chunk at addon load.\n";

using Identity = quarnel_app::CharacterIdentity;

// The two folders of one session's saves; either may be absent.
struct AddonSaveFolders {
    std::optional<std::filesystem::path> account;
    std::optional<std::filesystem::path> character;

    // The per-user folder's "saved" and, with an identity, its character folder.
    [[nodiscard]] static AddonSaveFolders for_identity(const std::optional<Identity>& identity);
};

// What a save did, file by file.
struct AddonSaveReport {
    std::vector<std::filesystem::path> written;
    std::vector<std::filesystem::path> held;
    std::vector<std::string> failures;  // "path: reason"
};

// Writes the account and character files of every addon loaded in this session that names saved
// variables, then logs the host's warnings. The identity form uses the per-user folder.
AddonSaveReport save_addon_variables(quarnel_ui::script::UiScript& host, const AddonSaveFolders& folders);
AddonSaveReport save_addon_variables(quarnel_ui::script::UiScript& host, const std::optional<Identity>& identity);

}  // namespace quarnel_app::ui_saved
