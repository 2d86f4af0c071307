// The trainer list as the window indexes it: the skill-line groups built and ordered once when a
// trainer is stored, and the rows (group headers and services) derived afresh from the groups, the
// type filters and the collapsed headers on every query: the visible rows first, then the hidden
// ones, all reachable by a 1-based index.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_ui::script::trainer {

// One row: a group's header or one service.
struct Row {
    enum class Kind : uint8_t { Header, Service };
    Kind kind = Kind::Header;
    size_t index = 0;  // the 0-based group index of a header, the service index of a service
    bool operator==(const Row&) const = default;
};

// The whole row list, visible rows first, and how many of them are visible.
struct RowList {
    std::vector<Row> rows{};
    size_t visible = 0;
    bool operator==(const RowList&) const = default;
};

// The service orders of the three trainer kinds; each key ascending, the first difference decides.
// Class: level, skill value, name, rank. Talent: state, name. Trade skill: skill value, name. The
// skill value reads 0 without a skill requirement; names and ranks collate, absent ones as "".
[[nodiscard]] std::strong_ordering class_order(const TrainerService& a, const TrainerService& b);
[[nodiscard]] std::strong_ordering talent_order(const TrainerService& a, const TrainerService& b);
[[nodiscard]] std::strong_ordering tradeskill_order(const TrainerService& a, const TrainerService& b);

// The services' groups: by skill line (services without one are left out), each group's services
// in the order of the trainer's kind (ties keep service order), the groups by id at a trade-skill
// trainer, else the known group 0xFFFFFFFF first, then by collated name, then by id.
[[nodiscard]] std::vector<TrainerGroup> build_groups(std::span<const TrainerService> services, uint32_t kind);

// The rows of the open trainer. Visible: each group with a service the filters pass shows its
// header and, unless collapsed, those services. Hidden, after them: the passing services of
// collapsed groups, the headers of groups with none passing, and every failing service, group by
// group. No trainer: no rows.
[[nodiscard]] RowList rows(const model::Model& model);
// The number of visible rows (headers and services); 0 with no trainer.
[[nodiscard]] size_t num_services(const model::Model& model);
// The row at a 1-based index over the whole list; none for 0, past the end or with no trainer.
[[nodiscard]] std::optional<Row> row_at(const model::Model& model, uint64_t index);
// The service of the service row at a 1-based index over the whole list; none for 0, an index past
// the end, a header or no trainer. The pointer lives as long as the borrow of the model.
[[nodiscard]] const TrainerService* find_service(const model::Model& model, uint64_t index);
// A copy of the same.
[[nodiscard]] std::optional<TrainerService> service(const model::Model& model, uint64_t index);
// The 1-based row of the selected service, hidden rows included; none without a selection, a
// trainer, or a row of that service.
[[nodiscard]] std::optional<size_t> selected_row(const model::Model& model);

// Collapses (or expands) the group whose header is at the 1-based index; any other row changes
// nothing. Index 0 collapses every group of the open trainer, or expands all (trainer or not).
void set_collapsed(model::Model& model, uint64_t index, bool collapse);

// Queues "TRAINER_UPDATE" for the host's next tick; every call queues one.
void queue_trainer_update(model::Model& model);

}  // namespace quarnel_ui::script::trainer
