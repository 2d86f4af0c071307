// Template inheritance over templates kept anywhere: `expand_from` follows an element's `inherits`
// chain through lookup functions, so that a caller whose templates already sit in an ordered store
// (the script model's) expands against it directly instead of first copying every name into a
// TemplateMap. `framexml::expand` and `expand_known` are this over a TemplateMap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/framexml.hpp"

namespace quarnel_ui::framexml {

struct TemplateSource {
    const void* context = nullptr;
    // The template of that name, exactly first, else ignoring ASCII letter case; nullptr for none.
    const Element* (*find)(const void* context, std::string_view name) = nullptr;
    // Whether a name that finds no template is still known, so that missing it says nothing; null
    // when no name is.
    bool (*known)(const void* context, std::string_view name) = nullptr;
};

// As `expand`, the templates found through `source`.
[[nodiscard]] Element expand_from(const Element& element, const TemplateSource& source,
                                  std::vector<std::string>& errors);
// As `expand_from`, written into `out` (whatever it held is replaced), reusing its storage.
void expand_from_into(Element& out, const Element& element, const TemplateSource& source,
                      std::vector<std::string>& errors);

}  // namespace quarnel_ui::framexml
