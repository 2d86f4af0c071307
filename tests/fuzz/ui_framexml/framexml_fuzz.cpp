// FrameXML layout documents as hostile files leave them: the XML tree reader, the repair of
// undeclared prefixes and the document reader, then the expansion of every template and frame
// against the document's own templates. The repair may only grow the text by its bounded
// declarations, the document never holds more items than its text has bytes, and expansion is
// kept to a work budget proportional to the input, as the loader must keep it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/xml.hpp"

namespace {

namespace fx = quarnel_ui::framexml;

std::size_t count_elements(const fx::Element& element) {
    std::size_t count = 1;
    for (const auto& child : element.children) count += count_elements(child);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)quarnel_ui::xml::parse(text);

    const std::string repaired = fx::bind_undeclared_prefixes(text);
    // Each round adds one declaration whose prefix is a name read from the text.
    if (repaired.size() > text.size() + fx::max_prefix_rounds * (2 * text.size() + 64)) __builtin_trap();

    const auto document = fx::parse(text);
    if (!document) {
        if (document.error().description.empty()) __builtin_trap();
        return 0;
    }
    if (document->items.size() > size) __builtin_trap();

    const auto templates = document->templates();
    fx::KnownNames fonts;
    for (const auto& item : document->items) {
        if (const auto* font = std::get_if<fx::Font>(&item)) {
            if (const auto name = font->element.name()) fonts.emplace(*name);
        }
    }
    // A document of many elements inheriting one wide template costs the product of the two; the
    // walk stops once it has built a fixed multiple of the input.
    std::size_t budget = 64 * size + 4096;
    std::vector<std::string> errors;
    for (const auto& item : document->items) {
        const fx::Element* element = nullptr;
        if (const auto* frame = std::get_if<fx::Frame>(&item)) element = &frame->element;
        if (const auto* tmpl = std::get_if<fx::Template>(&item)) element = &tmpl->element;
        if (element == nullptr) continue;
        const auto merged = fx::expand_known(*element, templates, fonts, errors);
        const std::size_t built = count_elements(merged);
        if (merged.tag != element->tag) __builtin_trap();
        if (built >= budget) break;
        budget -= built;
        errors.clear();
    }
    return 0;
}
