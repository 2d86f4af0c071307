#include "quarnel_app/ui_loader/addon_road.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/local_state.hpp"
#include "quarnel_app/ui_script/addons/discovery.hpp"
#include "quarnel_app/ui_script/addons/enable_store.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_ui/script/addon/gate.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_loader::addon_road {

namespace addon_road_detail {

namespace addon = quarnel_ui::script::addon;
namespace gate = quarnel_ui::script::addon_gate;
using quarnel_ui::script::UiScript;

// The archive reader the host asks for "Interface/AddOns/..." paths.
std::shared_ptr<const addon::ChainReader> chain_reader_of(std::shared_ptr<const quarnel_formats::chain::Chain> chain) {
    return std::make_shared<const addon::ChainReader>(
        [chain = std::move(chain)](std::string_view path) -> std::optional<std::vector<uint8_t>> {
            std::string backslashed(path);
            std::ranges::replace(backslashed, '/', '\\');
            auto bytes = chain->read(backslashed);
            if (!bytes) return std::nullopt;
            return std::move(*bytes);
        });
}

// The walk over the rows that the game side loads itself: each row at most once, marked before its
// dependencies so that a cycle ends, its dependencies loaded before its own files.
struct RoadWalk {
    UiScript& host;
    const InterfaceSource& source;
    const AddonFolders& folders;
    const std::vector<addon::AddOnInfo>& rows;
    std::vector<gate::GateRow> gate_rows;
    std::vector<bool> begun;
    bool check_version = true;
    RoadLoad out;

    // The row's own files come from where it was found: the archives, or the per-user folder only
    // (so that an archive file of the same path never stands in for the user's).
    InterfaceSource source_for(const addon::AddOnInfo& row) const {
        if (row.from_archive) return InterfaceSource{source.chain, std::nullopt};
        return InterfaceSource{nullptr, folders.user_addons};
    }

    // Whether the row is loaded once this returns (the token of a refusal recorded for `top` rows).
    bool load(size_t r, bool top) {
        if (begun[r]) return true;
        const gate::Verdict verdict = gate::can_load(gate_rows, r, false, check_version);
        if (!verdict.loadable()) {
            if (top) out.refused.emplace_back(rows[r].name, verdict.token().value_or(""));
            return false;
        }
        begun[r] = true;
        for (const std::string& dependency : rows[r].dependencies)
            if (const auto d = addon::by_name(rows, dependency)) load(*d, false);
        const std::string& name = rows[r].name;
        TocLoad toc = load_toc(host, source_for(rows[r]), addon_toc(name), name);
        for (const std::string& error : toc.errors) engine::log::warn("ui: addon {}: {}", name, error);
        for (const std::string& missing : toc.missing) engine::log::warn("ui: addon {}: {}", name, missing);
        std::ranges::move(toc.warnings, std::back_inserter(out.warnings));
        std::ranges::move(toc.errors, std::back_inserter(out.errors));
        std::ranges::move(toc.missing, std::back_inserter(out.missing));
        out.frames_materialized += toc.frames_materialized;
        host.load_addon_saved_variables(name);
        host.mark_addon_loaded(name);
        gate_rows[r].loaded = true;
        host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(name)});
        out.loaded.push_back(name);
        return true;
    }
};

}  // namespace addon_road_detail

AddonFolders AddonFolders::for_character(std::filesystem::path user_addons, std::string_view realm,
                                         std::string_view character) {
    return AddonFolders{std::move(user_addons), local_state::addon_saved_account_dir(),
                        local_state::addon_saved_character_dir(realm, character)};
}

std::vector<quarnel_ui::script::addon::AddOnInfo> discover(const std::filesystem::path& folder) {
    std::vector<quarnel_ui::script::addon::AddOnInfo> rows;
    for (const ui_script::addons::Addon& addon : ui_script::addons::discover_folder_in(folder)) {
        rows.push_back(ui_script::addons::info_for(addon));
        rows.back().enabled = addon.toc.default_state();
    }
    return rows;
}

quarnel_ui::script::addon::EnableHash apply_enable_flags(std::vector<quarnel_ui::script::addon::AddOnInfo>& rows,
                                                         const ui_script::addons::EnableStore& store,
                                                         std::string_view character) {
    quarnel_ui::script::addon::EnableHash hash;
    for (auto& row : rows) {
        row.enabled = store.enabled_for(row.name, row.enabled, character);
        hash.put(row.name, row.enabled);
    }
    return hash;
}

RoadLoad enter_world(quarnel_ui::script::UiScript& host, const InterfaceSource& source, const AddonFolders& folders,
                     std::vector<quarnel_ui::script::addon::AddOnInfo> rows, std::vector<std::string> hidden_names,
                     quarnel_ui::script::addon::EnableHash enable) {
    using namespace addon_road_detail;
    host.note_addon_info_reply(std::move(hidden_names));
    if (source.chain) host.set_addon_chain_reader(chain_reader_of(source.chain));
    host.register_addons(rows, folders.user_addons, folders.saved_account, folders.saved_character);
    host.set_addon_enable_hash(std::move(enable));

    RoadWalk walk{host, source, folders, rows, addon::gate_rows(rows), std::vector<bool>(rows.size(), false), true, {}};
    // The version check is off only when scripts set checkAddonVersion to exactly "0".
    walk.check_version = host.cvar("checkAddonVersion") != std::optional<std::string>("0");
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].enabled && !rows[r].load_on_demand) walk.load(r, true);
    host.fire_event("VARIABLES_LOADED", {});
    return std::move(walk.out);
}

SaveReport save_saved_variables(quarnel_ui::script::UiScript& host, const AddonFolders& folders) {
    return ui_saved::save_addon_variables(host, ui_saved::AddonSaveFolders{folders.saved_account, folders.saved_character});
}

std::expected<quarnel_ui::widget::kinds::ModelFileFacts, std::string> model_file_facts(std::span<const uint8_t> m2) {
    auto model = quarnel_m2::parse_m2(m2);
    if (!model) return std::unexpected(model.error().to_string());
    quarnel_ui::widget::kinds::ModelFileFacts facts;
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
