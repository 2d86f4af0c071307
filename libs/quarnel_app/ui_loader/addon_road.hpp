// What the game side keeps of the addon road beside the addon pass (ui_script/addons/walk.hpp, which
// loads the addons): the places of one character's addons and saved variables, the end-of-session
// write of the loaded addons' saved variables (never over a held file), and the facts of the model
// files the interface asks about, answered from the M2 reader.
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
#include "quarnel_ui/widget/kinds.hpp"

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
