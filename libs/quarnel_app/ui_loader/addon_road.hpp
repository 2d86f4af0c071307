// The game side of the addon road on entering the world, a least one that stands in until the
// interface lifecycle owns it: the per-user AddOns folder's addons as the host's rows, the host given
// the archive reader, the rows with the saved folders, the server's hidden names and the character's
// enable flags; then every enabled addon that is not load-on-demand and passes the gate loaded in row
// order (dependencies first), each followed by its saved variables, its loaded mark and
// "ADDON_LOADED", and "VARIABLES_LOADED" after the last. At the end of a session the loaded addons'
// saved variables are written to the account and character folders, never over a held file. The
// facts of the model files the interface asks about are answered from the M2 reader.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/ui_loader/interface_load.hpp"
#include "quarnel_app/ui_saved/addon_files.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/enable_hash.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_app::ui_script::addons {
struct EnableStore;
}

namespace quarnel_app::ui_loader::addon_road {

// Where one character's addons and saved variables live.
struct AddonFolders {
    std::filesystem::path user_addons;
    std::optional<std::filesystem::path> saved_account;    // "<account dir>/<Addon>.lua"
    std::optional<std::filesystem::path> saved_character;  // "<character dir>/<Addon>.lua"

    // The per-user folders of local_state for that realm and character (the saved folders none
    // without a per-user folder).
    [[nodiscard]] static AddonFolders for_character(std::filesystem::path user_addons, std::string_view realm,
                                                    std::string_view character);
};

// The folder addons of `folder` as the host's rows, in directory order (ui_script::addons'
// discovery): each one's enabled flag its table of contents' default until apply_enable_flags
// decides it; not loaded or hidden, and not from the archives.
[[nodiscard]] std::vector<quarnel_ui::script::addon::AddOnInfo> discover(const std::filesystem::path& folder);

// Every row's `enabled` from the store's flag for the character (the row's flag as discovered, its
// "DefaultState", when the store decides nothing), and those flags as the character's enable table.
quarnel_ui::script::addon::EnableHash apply_enable_flags(std::vector<quarnel_ui::script::addon::AddOnInfo>& rows,
                                                         const ui_script::addons::EnableStore& store,
                                                         std::string_view character);

// What the road's load did, in load order.
struct RoadLoad {
    std::vector<std::string> loaded;                           // the addons loaded, in order
    std::vector<std::pair<std::string, std::string>> refused;  // (addon, gate token) of enabled non-demand rows
    std::vector<std::string> warnings, errors, missing;        // of every table of contents loaded
    uint64_t frames_materialized = 0;
};

// The whole road on entering the world (the stock interface already loaded): hands the host the
// archive reader of `source` (when it has a chain), the rows with the folders, the hidden names
// (empty offline) and the enable table; loads the addons the game side loads itself, each followed
// by its saved variables, its loaded mark and "ADDON_LOADED"; fires "VARIABLES_LOADED".
RoadLoad enter_world(quarnel_ui::script::UiScript& host, const InterfaceSource& source, const AddonFolders& folders,
                     std::vector<quarnel_ui::script::addon::AddOnInfo> rows, std::vector<std::string> hidden_names,
                     quarnel_ui::script::addon::EnableHash enable);

// What a save did: the files written, the ones left alone because the host holds them, and one
// message per failed write ("path: reason").
using SaveReport = ui_saved::AddonSaveReport;

// Writes each loaded addon's account-wide names to "<saved_account>/<Addon>.lua" and its
// per-character names to "<saved_character>/<Addon>.lua" through the one per-addon writer
// (ui_saved::save_addon_variables): atomically, never over a held file, a failed write logged and
// never stopping the others.
SaveReport save_saved_variables(quarnel_ui::script::UiScript& host, const AddonFolders& folders);

// The facts the interface reads of one model file (its sequences, bounding box and number of
// cameras); an error for bytes the M2 reader refuses.
[[nodiscard]] std::expected<quarnel_ui::widget::kinds::ModelFileFacts, std::string> model_file_facts(
    std::span<const uint8_t> m2);

// Answers the host's wanted model files read through `source` (the key's ".m2" file, backslashed):
// each readable model's facts handed in; the keys answered. A key that cannot be read or parsed
// stays unanswered (the interface asks again on its next miss).
std::vector<std::string> answer_model_facts(quarnel_ui::script::UiScript& host, const InterfaceSource& source);

}  // namespace quarnel_app::ui_loader::addon_road
