// The trainer list as the window shows it: the skill-line groups in their order, each a header
// row and its services; and the grouping and ordering done once when a trainer is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_ui::script::trainer {

// One visible row: a group's header or one service.
struct Row {
    enum class Kind : uint8_t { Header, Service };
    Kind kind = Kind::Header;
    size_t index = 0;  // the 0-based group index of a header, the service index of a service
    bool operator==(const Row&) const = default;
};

// The services' groups: by skill line (services without one are left out), services in the order
// of the trainer's kind, groups in their order (by id at a trade-skill trainer; else the known
// group 0xFFFFFFFF first, then by name, then by id). Names are collated.
[[nodiscard]] std::vector<TrainerGroup> build_groups(std::span<const TrainerService> services, uint32_t kind);

// The visible rows of the open trainer: for each group with a service that the type filters let
// through, its header and those services. Empty when no trainer is open.
[[nodiscard]] std::vector<Row> rows(const model::Model& model);

// The service at a 1-based visible row; none for 0, a header, a row past the list, no trainer.
[[nodiscard]] std::optional<TrainerService> service_at(const model::Model& model, size_t row);

}  // namespace quarnel_ui::script::trainer
