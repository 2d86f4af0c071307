/*
 * Turns Bindings.xml text into a list of bindings, dropping unusable children silently and failing
 * only when the XML cannot be read. The parser walks the root's direct children and hands each
 * matching element to a reader that returns a binding or nothing.
 */
#include "quarnel_ui/bindings_xml.hpp"

#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/framexml.hpp"

namespace quarnel_ui::bindings_xml {

namespace bindings_detail {

using quarnel_bytes::ascii_lower;

// Treats an empty attribute like an absent one, so header="" yields no header and name="" drops
// the binding.
std::optional<std::string> non_empty(std::optional<std::string> s) {
    if (s && s->empty()) return std::nullopt;
    return s;
}

// One child of the root as a binding, or none when it is not one the registry should see.
std::optional<Binding> read_binding(const xml::Node& element) {
    auto name = non_empty(xml::attribute_value(element, "name"));
    if (!name) return std::nullopt;
    std::string body = xml::direct_text(element);
    if (body.empty()) return std::nullopt;
    // Debug bindings belong to the served game's internal builds.
    if (attr_bool(element, "debug")) return std::nullopt;
    Binding binding;
    binding.name = std::move(*name);
    binding.body = std::move(body);
    binding.header = non_empty(xml::attribute_value(element, "header"));
    binding.run_on_up = attr_bool(element, "runOnUp");
    binding.hidden = attr_bool(element, "hidden");
    // Folded to lower case here, so "MAC" and "mac" compare equal later.
    if (auto platform = non_empty(xml::attribute_value(element, "platform"))) binding.platform = ascii_lower(std::move(*platform));
    return binding;
}

}  // namespace bindings_detail

std::string Error::message() const { return "malformed Bindings.xml: " + description; }

// A missing attribute counts as false.
bool attr_bool(const xml::Node& element, std::string_view name) {
    const xml::Attribute* attr = xml::find_attribute(element, name);
    return attr && xml::equals_ignoring_case(attr->value, "true");
}

std::expected<std::vector<Binding>, Error> parse(std::string_view text) {
    auto root = xml::parse(text);
    // The repair and second parse run just for an undeclared prefix; other errors fall straight
    // through. If the second parse fails too, its error is the one reported.
    if (!root && root.error().kind == xml::ParseError::Kind::unbound_prefix)
        root = xml::parse(framexml::bind_undeclared_prefixes(text));
    if (!root) return std::unexpected(Error{root.error().description});
    std::vector<Binding> out;
    for (const xml::Node& child : root->children) {
        // The root's own name is not checked, and bindings nested deeper are not visited.
        if (child.kind != xml::NodeKind::element || !xml::equals_ignoring_case(child.name, "Binding")) continue;
        if (auto binding = bindings_detail::read_binding(child)) out.push_back(std::move(*binding));
    }
    return out;
}

}  // namespace quarnel_ui::bindings_xml
