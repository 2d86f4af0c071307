/*
 * Gives the addon pass fixed answers: no addon is loaded, no file is run and no problem is
 * reported, whatever the arguments.
 */
#include "quarnel_app/ui_script/addons/walk.hpp"

namespace quarnel_app::ui_script::addons {

// True means "not loaded" here; the stack and the loaded and failed sets stay as they were.
bool Walk::load(quarnel_ui::script::UiScript&, const std::vector<Addon>&, std::string_view) { return true; }

std::vector<std::string> load_third_party(quarnel_ui::script::UiScript&,
                                          const std::optional<CharacterIdentity>&,
                                          std::vector<std::string>, bool) {
    return {};
}

std::vector<std::string> Addon::load_files_into(quarnel_ui::script::UiScript&, std::span<const std::string>,
                                                quarnel_ui::status::Status&) const {
    return {};
}

std::vector<std::string> Addon::load_files(quarnel_ui::script::UiScript&, std::span<const std::string>) const {
    return {};
}

}  // namespace quarnel_app::ui_script::addons
