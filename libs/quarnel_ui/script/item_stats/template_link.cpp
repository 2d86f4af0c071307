// Links of items the interface knows only by id: the name and quality come from the stored template.
#include <optional>
#include <string>

#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::item_stats {

std::optional<std::string> template_link(const model::Model& model, uint32_t item_id) {
    const auto found = model.item_stats->templates.find(item_id);
    if (found == model.item_stats->templates.end()) return std::nullopt;
    return item_link(found->second.quality, item_id, found->second.name);
}

}  // namespace quarnel_ui::script::item_stats
