// Top-level <Font> elements: each becomes a named font object in the script model, keeps its merged
// element so that later fonts can inherit it, and is published as the Lua global of its name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::loader {

namespace fonts_detail {

script::types::Color color_from(const Rgba& rgba) { return {rgba.r, rgba.g, rgba.b, rgba.a}; }

// Any word but LEFT and RIGHT (TOP and BOTTOM) centres the text, an empty one too.
justify::Horizontal horizontal_of(std::string_view word) {
    const uint8_t axis = justify::parse_h(word);
    return axis <= 2 ? justify::Horizontal{axis} : justify::Horizontal::Center;
}

justify::Vertical vertical_of(std::string_view word) {
    const uint8_t axis = justify::parse_v(word);
    return axis <= 2 ? justify::Vertical{axis} : justify::Vertical::Middle;
}

// A <Shadow>: the offset of its first <Offset> (each missing value 0) and the colour of its first
// <Color> (opaque black without one).
script::font::FontShadow shadow_of(const Element& shadow) {
    script::font::FontShadow out;
    if (const Element* offset = first_child(shadow, "Offset")) {
        const auto [x, y] = abs_dim(*offset);
        out.x = x.value_or(0);
        out.y = y.value_or(0);
    }
    if (const Element* color = first_child(shadow, "Color")) out.color = color_from(color_of(color->attrs));
    return out;
}

// The font object a merged <Font> element describes.
script::font::FontObject font_object_of(const Element& font) {
    script::font::FontObject out;
    if (const auto value = font.attr("justifyH")) out.justify_h = horizontal_of(*value);
    if (const auto value = font.attr("justifyV")) out.justify_v = vertical_of(*value);
    if (const Element* shadow = last_child(font, "Shadow")) out.shadow = shadow_of(*shadow);
    if (const auto value = font.attr("font")) out.font = std::string(*value);
    if (const Element* height = last_child(font, "FontHeight")) out.height = abs_value(*height);
    if (const Element* color = last_child(font, "Color")) out.color = color_from(color_of(color->attrs));
    if (const auto value = font.attr("outline")) out.outline = script::types::Outline::parse(*value);
    return out;
}

}  // namespace fonts_detail

void Loader::do_font(const Element& element) {
    using namespace fonts_detail;
    const auto written = element.attr("name");
    if (!written) return;
    const std::string name(*written);

    // The fonts it inherits are the <Font> elements loaded so far; the expansion only reads the
    // model, so the shared borrow is let go before anything else happens.
    std::vector<std::string> expansion_warnings;
    Element merged;
    {
        const auto model = script::model::borrow(lua);
        framexml::TemplateMap view;
        for (const auto& [font_name, font_element] : model->font_elements) view.insert(font_name, &font_element);
        merged = framexml::expand(element, view, expansion_warnings);
    }
    for (auto& warning : expansion_warnings) report.warnings.push_back(std::move(warning));

    script::font::FontObject object = font_object_of(merged);
    {
        auto model = script::model::borrow_mut(lua);
        model->font_objects.insert_or_assign(script::font::font_key(name), std::move(object));
        model->font_elements.insert_or_assign(name, std::move(merged));
    }

    const script::Step published = script::font::publish_wrapper(lua, name);
    if (!published) report.warnings.push_back("<Font name=\"" + name + "\">: " + published.error().message);
}

}  // namespace quarnel_ui::loader
