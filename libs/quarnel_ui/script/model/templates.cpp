#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::model {

const std::pair<const std::string, framexml::Element>* Model::find_template(std::string_view name) const {
    if (auto exact = template_elements.find(name); exact != template_elements.end()) return &*exact;
    // The map is ordered, so the first match is the smallest name.
    for (const auto& entry : template_elements)
        if (xml::equals_ignoring_case(entry.first, name)) return &entry;
    return nullptr;
}

}  // namespace quarnel_ui::script::model
