// The trainer list: services grouped by skill line and ordered by the trainer's kind when the
// trainer is stored, and the visible rows the window and the tooltips index.
#include "quarnel_ui/script/trainer/rows.hpp"

#include <algorithm>
#include <compare>
#include <string_view>
#include <unordered_map>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/reputation/reputation.hpp"

namespace quarnel_ui::script::trainer {

namespace {

// The group of talents already known sorts first at class and talent trainers.
constexpr uint32_t kTrainerKnownGroup = 0xFFFF'FFFFu;

std::string_view trainer_text(const std::optional<std::string>& text) { return text ? *text : std::string_view(); }

uint32_t trainer_skill_value(const TrainerService& service) { return service.skill_req ? service.skill_req_value : 0; }

// The service order of the trainer's kind: each key ascending, the first difference decides.
std::strong_ordering trainer_service_order(const TrainerService& a, const TrainerService& b, uint32_t kind) {
    if (kind == 1) {
        if (const auto c = a.state <=> b.state; c != 0) return c;
        return reputation::collate(trainer_text(a.name), trainer_text(b.name));
    }
    if (kind != 2) {
        if (const auto c = a.level_req <=> b.level_req; c != 0) return c;
    }
    if (const auto c = trainer_skill_value(a) <=> trainer_skill_value(b); c != 0) return c;
    if (const auto c = reputation::collate(trainer_text(a.name), trainer_text(b.name)); c != 0 || kind == 2) return c;
    return reputation::collate(trainer_text(a.rank), trainer_text(b.rank));
}

bool trainer_shown(const model::Model& model, const TrainerService& service) {
    const auto& filters = model.trainer_filters;
    switch (service.state) {
        case 0: return filters.available;
        case 1: return filters.unavailable;
        case 2: return filters.used;
        default: return false;
    }
}

}  // namespace

std::vector<TrainerGroup> build_groups(std::span<const TrainerService> services, uint32_t kind) {
    std::vector<TrainerGroup> groups;
    std::unordered_map<uint32_t, size_t> by_id;
    for (size_t i = 0; i < services.size(); ++i) {
        const TrainerService& service = services[i];
        if (service.skill_line_id == 0) continue;
        const auto [at, made] = by_id.try_emplace(service.skill_line_id, groups.size());
        if (made) groups.push_back(TrainerGroup{service.skill_line, {}, service.skill_line_id});
        groups[at->second].service_indices.push_back(i);
    }
    for (TrainerGroup& group : groups) {
        std::ranges::stable_sort(group.service_indices, [&](size_t a, size_t b) {
            return trainer_service_order(services[a], services[b], kind) < 0;
        });
    }
    if (kind == 2) {
        std::ranges::stable_sort(groups, {}, &TrainerGroup::id);
    } else {
        std::ranges::stable_sort(groups, [](const TrainerGroup& a, const TrainerGroup& b) {
            const bool a_later = a.id != kTrainerKnownGroup;
            const bool b_later = b.id != kTrainerKnownGroup;
            if (a_later != b_later) return !a_later;
            if (const auto c = reputation::collate(a.name, b.name); c != 0) return c < 0;
            return a.id < b.id;
        });
    }
    return groups;
}

std::vector<Row> rows(const model::Model& model) {
    std::vector<Row> out;
    if (!model.trainer) return out;
    const TrainerState& trainer = *model.trainer;
    for (size_t g = 0; g < trainer.groups.size(); ++g) {
        const size_t header = out.size();
        for (const size_t index : trainer.groups[g].service_indices) {
            if (index >= trainer.services.size() || !trainer_shown(model, trainer.services[index])) continue;
            if (out.size() == header) out.push_back(Row{Row::Kind::Header, g});
            out.push_back(Row{Row::Kind::Service, index});
        }
    }
    return out;
}

std::optional<TrainerService> service_at(const model::Model& model, size_t row) {
    if (row == 0) return std::nullopt;
    const std::vector<Row> list = rows(model);
    if (row > list.size() || list[row - 1].kind != Row::Kind::Service) return std::nullopt;
    return model.trainer->services[list[row - 1].index];
}

}  // namespace quarnel_ui::script::trainer
