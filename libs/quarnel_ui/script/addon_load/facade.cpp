// The script host's facade of the addon road: thin calls into the addon list and the loader.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/addon_load/load.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::note_addon_info_reply(std::vector<std::string> names) {
    addon::note_info_reply(*model_mut(), names);
}

void UiScript::set_addon_chain_reader(
    std::shared_ptr<const std::function<std::optional<std::vector<uint8_t>>(std::string_view)>> reader) {
    // reader_for copies this shared pointer into the reader it builds, so a load under way keeps
    // the reader it started with even if another is installed here.
    model_mut()->addon_list.addon_chain_reader = std::move(reader);
}

void UiScript::register_addons(std::vector<addon::AddOnInfo> rows, std::optional<std::filesystem::path> user_addons_folder,
                               std::optional<std::filesystem::path> saved_account_folder,
                               std::optional<std::filesystem::path> saved_character_folder) {
    auto model = model_mut();
    addon::register_rows(*model, std::move(rows), std::move(user_addons_folder), std::move(saved_account_folder),
                         std::move(saved_character_folder));
    // Set again on each registration; until the first one the pointer is null.
    model->addon_list.on_demand_loader = &addon::load_on_demand;
}

void UiScript::set_addon_enable_hash(addon::EnableHash hash) { addon::set_enable_hash(*model_mut(), std::move(hash)); }

void UiScript::load_addon_saved_variables(std::string_view name) {
    std::optional<size_t> row;
    {
        // The row number is taken out and the model let go at the end of this block, because
        // load_saved_variables borrows the model itself and then runs Lua files.
        auto model = model_mut();
        row = addon::by_name(*model, name);
    }
    // An unknown name runs nothing and reports nothing.
    if (row) addon::load_saved_variables(lua(), *row);
}

// Sets the flag alone: no file is run and no event is fired.
void UiScript::mark_addon_loaded(std::string_view name) { addon::mark_loaded(*model_mut(), name); }

}  // namespace quarnel_ui::script
