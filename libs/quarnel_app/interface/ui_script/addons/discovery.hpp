// The catalogue of addons the interface may load: the folders of the per-user AddOns folder in
// directory order, the served game's load-on-demand archive addons, the rows of the character
// screen's addon panel and the script host's record of each addon.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_script/addons/addon.hpp"

namespace quarnel_ui::script::addon {
struct AddOnInfo;
}

namespace quarnel_app::ui_script::addons {

// One row of the addon panel.
struct InstalledAddOn {
    std::string name;  // the folder name
    std::vector<std::string> dependencies;
    std::optional<std::string> title, notes, url;
    uint32_t interface_version = 0;
    bool load_on_demand = false;
    bool default_enabled = true;
    bool operator==(const InstalledAddOn&) const = default;
};

// The suffixes of the served game's own load-on-demand addons, in list order; each name is the
// stock prefix, "_" and the suffix.
inline constexpr std::array<std::string_view, 12> kChainAddonSuffixes = {
    "AuctionUI", "BattlefieldMinimap", "BindingUI", "CombatText", "CraftUI",      "GMSurveyUI",
    "InspectUI", "MacroUI",            "RaidUI",    "TalentUI",   "TradeSkillUI", "TrainerUI",
};
// The built-in list of archive addon names.
[[nodiscard]] std::vector<std::string> chain_addon_names();

// <home>/AddOns; none without a per-user folder.
[[nodiscard]] std::optional<std::filesystem::path> root();

// The folder addons in directory order: each sub-folder (links followed) with a UTF-8 name that
// holds "<name>.toc" in any ASCII letter case. Empty without the folder.
[[nodiscard]] std::vector<Addon> discover_folder();
[[nodiscard]] std::vector<Addon> discover_folder_in(const std::filesystem::path& addons_folder);

// The named archive addons whose table of contents exists and says LoadOnDemand "1", in order.
[[nodiscard]] std::vector<Addon> chain_addons(const std::vector<std::string>& names);
[[nodiscard]] std::vector<Addon> chain_addons(const std::vector<std::string>& names, const ArchiveReader& archives);

// The archive addons of the built-in list, then the folder addons whose names (ASCII letter case
// ignored) no kept archive addon has.
[[nodiscard]] std::vector<Addon> discover();
[[nodiscard]] std::vector<Addon> discover_in(const std::optional<std::filesystem::path>& addons_folder,
                                             const ArchiveReader& archives);

// Sorts names as the folder listing is ordered: by the simple upper case of each code point as
// UTF-16 units, then the names themselves as UTF-16 units, then their places in the list.
void sort_by_directory_order(std::vector<std::string>& names);

// The addon panel's rows: the folder addons only, sorted stably by the ASCII-lower-cased title (the
// name when untitled).
[[nodiscard]] std::vector<InstalledAddOn> installed_rows();
[[nodiscard]] std::vector<InstalledAddOn> installed_rows_in(const std::filesystem::path& addons_folder);
// One panel row from a discovered addon.
[[nodiscard]] InstalledAddOn installed_row(const Addon& addon);

// The script host's record of one addon (enabled, not loaded, not from the archives).
[[nodiscard]] quarnel_ui::script::addon::AddOnInfo info_from_toc(std::string_view name,
                                                                 const quarnel_ui::toc::Toc& toc);
// info_from_toc, marked as an archive addon for a Chain source.
[[nodiscard]] quarnel_ui::script::addon::AddOnInfo info_for(const Addon& addon);

}  // namespace quarnel_app::ui_script::addons
