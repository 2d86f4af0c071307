// Templates applied at run time: CreateFrame(kind, name, parent, inherits) makes the bare frame and
// hands it here, where the named virtual element goes through the same decoration as a frame read
// from a layout file. Whatever does not apply comes back as lines for CreateFrame to report.
#include "quarnel_ui/loader.hpp"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace templates_detail {

// The tag of the template the name finds, exactly first, else ignoring ASCII letter case.
std::optional<std::string> template_tag(lua_State* L, std::string_view name) {
    const script::model::ModelRef model = script::model::borrow(L);
    if (const auto* found = model->find_template(name)) return found->second.tag;
    return std::nullopt;
}

}  // namespace templates_detail

std::vector<std::string> apply_template(lua_State* L, const LuaRef& frame, std::string_view kind,
                                        std::string_view inherits_in) {
    const std::string_view inherits = kinds::trim_blanks(inherits_in);
    if (inherits.empty()) return {};

    Loader loader(L, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }, {}, {});
    FrameNames names = loader.frame_names(frame);
    const std::string shown = names.own.value_or("<unnamed>");
    const std::string children_parent = names.own ? *names.own : names.inherited;
    const std::string label = fmt::format("CreateFrame(\"{}\", \"{}\", inherits=\"{}\")", kind, shown, inherits);

    if (const std::optional<std::string> tag = templates_detail::template_tag(L, inherits)) {
        if (xml::equals_ignoring_case(*tag, "FontString") || xml::equals_ignoring_case(*tag, "Texture")) {
            loader.report.warnings.push_back(fmt::format(
                "{}: '{}' is a <{}> REGION template, not a frame template; its frame-shaped content still applies, "
                "its region-only content cannot",
                label, inherits, *tag));
        } else if (!xml::equals_ignoring_case(*tag, kind)) {
            loader.report.warnings.push_back(fmt::format(
                "{}: '{}' is a <{}>, but a {} was created; the frame keeps the kind CreateFrame was given, so the "
                "<{}>-only parts of the template do not apply",
                label, inherits, *tag, kind, *tag));
        }
    } else {
        loader.report.warnings.push_back(fmt::format(
            "{}: no template of that name is registered \u2014 the frame exists and is usable, but it is bare (only "
            "a `virtual=\"true\"` element is ever registered as a template)",
            label));
    }

    const Element synthetic = framexml::inherits_node(kind, inherits);
    const std::size_t before = loader.report.warnings.size();
    const Element expanded = loader.expand(synthetic);
    for (std::size_t i = before; i < loader.report.warnings.size(); ++i)
        loader.report.warnings[i] = fmt::format("{}: {}", label, loader.report.warnings[i]);

    loader.decorate(expanded, frame, children_parent, names.inherited, label);

    std::vector<std::string> lines = std::move(loader.report.warnings);
    for (std::string& error : loader.report.errors) lines.push_back(std::move(error));
    return lines;
}

}  // namespace quarnel_ui::loader
