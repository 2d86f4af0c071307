// The addon rows and the folders and readers of the addon road, as the model keeps them (list.hpp
// says who fills and reads them); apart from the list's functions, which read the whole model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/addon/enable_hash.hpp"

struct lua_State;

namespace quarnel_ui::script::addon {

// One discovered addon, as the game side builds it from the addon's table of contents.
struct AddOnInfo {
    std::string name;  // the folder name; the identity for every lookup
    std::optional<std::string> title;
    std::optional<std::string> notes;
    std::optional<std::string> url;
    bool secure = false;
    bool load_on_demand = false;
    std::vector<std::string> dependencies;                         // required, in the order listed
    std::vector<std::pair<std::string, std::string>> directives;  // every "## key: value", in file order
    std::vector<std::string> files;                                // listed file paths, in order
    std::vector<std::string> saved_variables;
    std::vector<std::string> saved_variables_per_character;
    uint32_t interface_version = 0;  // 0 when the table of contents names none
    bool enabled = false;
    bool enabled_at_registration = false;
    bool loaded = false;  // loaded, or its on-demand load has begun
    bool hidden = false;  // named by the server's addon-info reply; left out of the index
    bool from_archive = false;

    bool operator==(const AddOnInfo&) const = default;
};

// Reads a file of the game's archives by its path ("Interface/AddOns/..."): its bytes or nothing.
using ChainReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view path)>;

// Loads row `row` on demand (counting the nesting and handing the load log on when the outermost
// load ends): nothing when it is loaded now or was before, else the failure token. Installed by the
// addon loader; `LoadAddOn` asks it once the addon argument names a row.
using OnDemandLoader = std::optional<std::string> (*)(lua_State* L, size_t row);

// The script model's share of the addon road.
struct AddonList {
    std::vector<AddOnInfo> addons;       // in the order handed in; a row number is a position here
    std::vector<size_t> addon_index;     // the rows scripts see, in display order
    std::optional<std::vector<std::string>> hidden_addons;  // lower-cased; absent until the reply is noted
    EnableHash addon_enable;             // the character's flags as scripts change them
    EnableHash addon_enable_snapshot;    // the flags as the game side handed them in
    std::optional<std::filesystem::path> user_addons_folder;
    std::optional<std::filesystem::path> saved_account_folder;
    std::optional<std::filesystem::path> saved_character_folder;
    std::shared_ptr<const ChainReader> addon_chain_reader;  // empty until the game side installs one
    OnDemandLoader on_demand_loader = nullptr;               // empty until the loader is installed
};

}  // namespace quarnel_ui::script::addon
