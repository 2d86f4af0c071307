// The trainer list: services grouped by skill line and ordered by the trainer's kind when the
// trainer is stored, and the rows the window, the trainer functions and the tooltips index.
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

// The view points into the service's own string without copying it, so it must not outlive that
// service.
std::string_view trainer_text(const std::optional<std::string>& text) { return text ? *text : std::string_view(); }

uint32_t trainer_skill_value(const TrainerService& service) { return service.skill_req ? service.skill_req_value : 0; }

std::strong_ordering trainer_name_order(const TrainerService& a, const TrainerService& b) {
    return reputation::collate(trainer_text(a.name), trainer_text(b.name));
}

using ServiceOrder = std::strong_ordering (*)(const TrainerService&, const TrainerService&);

// Kind 0 and every unknown kind fall through to the class order. build_groups tests the kind again
// for the order of the groups, so a new kind needs a decision in both places.
ServiceOrder trainer_order_of(uint32_t kind) {
    if (kind == 1) return &talent_order;
    if (kind == 2) return &tradeskill_order;
    return &class_order;
}

// Walks the rows in list order (the visible ones, then the hidden ones), handing each to
// `visit(row, visible)` until it answers false. Nothing is allocated, so a look-up by index or by
// selection stops at its row.
template <class Visit>
void walk_rows(const model::Model& model, Visit&& visit) {
    // The two passes together visit each header and each valid grouped service once. Say group A
    // holds service 0 (passes) and 1 (fails), and group B holds 2 (fails). The visible rows are
    // header A and 0, the hidden ones 1, header B and 2. With A collapsed, only header A is
    // visible, and 0, 1, header B and 2 follow.
    if (!model.trainer) return;
    const TrainerState& trainer = *model.trainer;
    const size_t count = trainer.services.size();
    const auto valid = [&](size_t index) { return index < count; };
    const auto passes = [&](size_t index) { return valid(index) && model.trainer_filters.passes(trainer.services[index].state); };
    // Collapsing plays no part here, so a collapsed group keeps its header among the visible rows,
    // where it can be expanded again.
    const auto any_passing = [&](const TrainerGroup& group) { return std::ranges::any_of(group.service_indices, passes); };

    for (size_t g = 0; g < trainer.groups.size(); ++g) {
        const TrainerGroup& group = trainer.groups[g];
        if (!any_passing(group)) continue;
        // A false answer ends the whole walk, the hidden pass included, not just this group.
        if (!visit(Row{Row::Kind::Header, g}, true)) return;
        if (model.trainer_collapsed.contains(group.id)) continue;
        for (const size_t index : group.service_indices)
            if (passes(index) && !visit(Row{Row::Kind::Service, index}, true)) return;
    }
    for (size_t g = 0; g < trainer.groups.size(); ++g) {
        const TrainerGroup& group = trainer.groups[g];
        if (!any_passing(group)) {
            if (!visit(Row{Row::Kind::Header, g}, false)) return;
        } else if (model.trainer_collapsed.contains(group.id)) {
            for (const size_t index : group.service_indices)
                if (passes(index) && !visit(Row{Row::Kind::Service, index}, false)) return;
        }
        // Failing services are hidden whether or not their group is collapsed. `valid` is tested
        // on its own because `!passes` is also true for an index out of range.
        for (const size_t index : group.service_indices)
            if (valid(index) && !passes(index) && !visit(Row{Row::Kind::Service, index}, false)) return;
    }
}

}  // namespace

std::strong_ordering class_order(const TrainerService& a, const TrainerService& b) {
    if (const auto c = a.level_req <=> b.level_req; c != 0) return c;
    if (const auto c = trainer_skill_value(a) <=> trainer_skill_value(b); c != 0) return c;
    if (const auto c = trainer_name_order(a, b); c != 0) return c;
    return reputation::collate(trainer_text(a.rank), trainer_text(b.rank));
}

std::strong_ordering talent_order(const TrainerService& a, const TrainerService& b) {
    // States compare by number, so available services (0) come before unavailable (1) and used
    // ones (2), whatever their names.
    if (const auto c = a.state <=> b.state; c != 0) return c;
    return trainer_name_order(a, b);
}

std::strong_ordering tradeskill_order(const TrainerService& a, const TrainerService& b) {
    if (const auto c = trainer_skill_value(a) <=> trainer_skill_value(b); c != 0) return c;
    return trainer_name_order(a, b);
}

// Groups hold positions in `services`, not copies, so the groups must be built again whenever
// services are added, removed or reordered.
std::vector<TrainerGroup> build_groups(std::span<const TrainerService> services, uint32_t kind) {
    std::vector<TrainerGroup> groups;
    std::unordered_map<uint32_t, size_t> by_id;
    for (size_t i = 0; i < services.size(); ++i) {
        const TrainerService& service = services[i];
        if (service.skill_line_id == 0) continue;
        // The candidate position is where a new group would land, and a known id keeps its old
        // one. Ids 7, 3, 7 make group 0 for 7 and group 1 for 3, and the third service joins group
        // 0. The header name comes from the first service with that id.
        const auto [at, made] = by_id.try_emplace(service.skill_line_id, groups.size());
        if (made) groups.push_back(TrainerGroup{service.skill_line, {}, service.skill_line_id});
        groups[at->second].service_indices.push_back(i);
    }
    const ServiceOrder order = trainer_order_of(kind);
    for (TrainerGroup& group : groups) {
        std::ranges::stable_sort(group.service_indices,
                                 [&](size_t a, size_t b) { return order(services[a], services[b]) < 0; });
    }
    // Sorting the groups makes the positions in `by_id` stale, so it has to wait until every
    // service is placed.
    if (kind == 2) {
        std::ranges::stable_sort(groups, {}, &TrainerGroup::id);
    } else {
        std::ranges::stable_sort(groups, [](const TrainerGroup& a, const TrainerGroup& b) {
            // False sorts ahead of true here: the known group is the one that is not "later", and
            // names are compared only between two other groups. The id settles equal names, so the
            // result does not depend on the services' order.
            const bool a_later = a.id != kTrainerKnownGroup;
            const bool b_later = b.id != kTrainerKnownGroup;
            if (a_later != b_later) return !a_later;
            if (const auto c = reputation::collate(a.name, b.name); c != 0) return c < 0;
            return a.id < b.id;
        });
    }
    return groups;
}

RowList rows(const model::Model& model) {
    RowList out;
    // Enough for every row, since each is visited once; services in no group merely leave spare
    // room.
    if (model.trainer) out.rows.reserve(model.trainer->services.size() + model.trainer->groups.size());
    walk_rows(model, [&](Row row, bool visible) {
        out.rows.push_back(row);
        if (visible) ++out.visible;
        return true;
    });
    return out;
}

size_t num_services(const model::Model& model) {
    size_t visible = 0;
    walk_rows(model, [&](Row, bool shown) {
        if (shown) ++visible;
        // Visible rows all come first, so the first hidden one ends the count.
        return shown;
    });
    return visible;
}

std::optional<Row> row_at(const model::Model& model, uint64_t index) {
    std::optional<Row> found;
    if (index == 0) return found;
    uint64_t at = 0;
    walk_rows(model, [&](Row row, bool) {
        // The count rises before the comparison, which makes the first row 1. An index past the
        // end never matches, and the walk runs out with nothing found.
        if (++at != index) return true;
        found = row;
        return false;
    });
    return found;
}

const TrainerService* find_service(const model::Model& model, uint64_t index) {
    const std::optional<Row> row = row_at(model, index);
    if (!row || row->kind != Row::Kind::Service) return nullptr;
    // A row exists only while a trainer is open, and walk_rows has already checked the service
    // index, so neither access needs another test. The pointer goes into the model's own vector
    // and dies when the trainer is replaced.
    return &model.trainer->services[row->index];
}

std::optional<TrainerService> service(const model::Model& model, uint64_t index) {
    if (const TrainerService* found = find_service(model, index)) return *found;
    return std::nullopt;
}

std::optional<size_t> selected_row(const model::Model& model) {
    std::optional<size_t> found;
    if (!model.trainer_selection) return found;
    const uint32_t spell = *model.trainer_selection;
    size_t at = 0;
    walk_rows(model, [&](Row row, bool) {
        // Headers count too, so the result is an index that row_at accepts.
        ++at;
        // The kind is tested first because a header's index counts groups, not services. If two
        // services teach the same spell, the first in row order wins, a visible one before a
        // hidden one.
        if (row.kind != Row::Kind::Service || model.trainer->services[row.index].spell_id != spell) return true;
        found = at;
        return false;
    });
    return found;
}

void set_collapsed(model::Model& model, uint64_t index, bool collapse) {
    if (index == 0) {
        if (!collapse) {
            model.trainer_collapsed.clear();
        } else if (model.trainer) {
            for (const TrainerGroup& group : model.trainer->groups) model.trainer_collapsed.insert(group.id);
        }
        return;
    }
    // The index is resolved against the rows as they are now, and the change moves the rows after
    // it. With a header, two visible services and a second header, collapsing row 1 moves the
    // second header from row 4 to row 2, so a caller must not reuse old indices.
    const std::optional<Row> row = row_at(model, index);
    if (!row || row->kind != Row::Kind::Header) return;
    const uint32_t id = model.trainer->groups[row->index].id;
    if (collapse)
        model.trainer_collapsed.insert(id);
    else
        model.trainer_collapsed.erase(id);
}

void queue_trainer_update(model::Model& model) { model.queued_events.emplace_back("TRAINER_UPDATE", std::vector<types::ScriptValue>{}); }

}  // namespace quarnel_ui::script::trainer
