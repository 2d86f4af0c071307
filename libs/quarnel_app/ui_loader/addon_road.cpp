/*
 * Ties one character's addon folders to the saving of variables, and answers the interface's
 * questions about model files. For the latter the host lists the keys it wants, each file is read
 * through the source and parsed, and the facts go back to the host.
 */
#include "quarnel_app/ui_loader/addon_road.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/local_state.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"

namespace quarnel_app::ui_loader::addon_road {

AddonFolders AddonFolders::for_character(std::filesystem::path user_addons, std::string_view realm,
                                         std::string_view character) {
    return AddonFolders{std::move(user_addons), local_state::addon_saved_account_dir(),
                        local_state::addon_saved_character_dir(realm, character)};
}

SaveReport save_saved_variables(quarnel_ui::script::UiScript& host, const AddonFolders& folders) {
    return ui_saved::save_addon_variables(host, ui_saved::AddonSaveFolders{folders.saved_account, folders.saved_character});
}

std::expected<quarnel_ui::widget::kinds::ModelFileFacts, std::string> model_file_facts(std::span<const uint8_t> m2) {
    // The full parse comes first and settles whether the bytes are a model at all; the animations
    // are read only after it succeeds.
    auto model = quarnel_m2::parse_m2(m2);
    if (!model) return std::unexpected(model.error().to_string());
    quarnel_ui::widget::kinds::ModelFileFacts facts;
    // A sequence from 100 to 400 lasts 300 ms; one that ends before it starts lasts 0, as the
    // subtraction is skipped.
    for (const auto& animation : quarnel_m2::models::anim::parse_m2_animations(m2))
        facts.sequences.push_back({animation.end_ms >= animation.start_ms ? animation.end_ms - animation.start_ms : 0,
                                   animation.id, animation.looping});
    facts.camera_count = model->cameras.size();
    facts.bounds_min = model->bbox_min;
    facts.bounds_max = model->bbox_max;
    return facts;
}

std::vector<std::string> answer_model_facts(quarnel_ui::script::UiScript& host, const InterfaceSource& source) {
    std::vector<std::string> answered;
    for (const std::string& key : host.model_facts_wanted()) {
        const auto bytes = source.read(key + ".m2");
        // A missing file is passed over silently, an unreadable one with a warning; neither stops
        // the remaining keys.
        if (!bytes) continue;
        auto facts = model_file_facts(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
        if (!facts) {
            engine::log::warn("ui: model {} unreadable: {}", key, facts.error());
            continue;
        }
        host.set_model_facts(key, std::move(*facts));
        answered.push_back(key);
    }
    return answered;
}

}  // namespace quarnel_app::ui_loader::addon_road
