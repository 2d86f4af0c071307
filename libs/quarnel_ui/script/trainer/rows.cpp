// Stand-in bodies until the trainer list arrives.
#include "quarnel_ui/script/trainer/rows.hpp"

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::trainer {

std::vector<TrainerGroup> build_groups(std::span<const TrainerService>, uint32_t) { return {}; }
std::vector<Row> rows(const model::Model&) { return {}; }
std::optional<TrainerService> service_at(const model::Model&, size_t) { return std::nullopt; }

}  // namespace quarnel_ui::script::trainer
