// The one-line text fields of the pre-game screens, drawn from an edit-box state the screen owns: a
// row of five parts (the text before the selection, the selected text before and after the caret
// with the caret between them, the text after the selection), built once and painted each frame
// the screen asks for it. Keyboard editing, focus and the blink are the screen's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <glm/vec4.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/interface/textinput/edit_box.hpp"

namespace quarnel_app::glue::edit_field {

// Which part of a field a node shows; the selection always splits at the caret.
enum class GlueFieldPart : uint8_t { Before = 0, SelectedBefore = 1, Caret = 2, SelectedAfter = 3, After = 4 };

inline const glm::vec4 kSelectionGrey = widgets::srgb(96.0f / 255, 96.0f / 255, 96.0f / 255);

struct FieldColours {
    glm::vec4 border{1.0f}, background{0.0f, 0.0f, 0.0f, 1.0f};
};
// Glue units from the field's edges to its text row.
struct FieldInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// What one part shows: a slice of the displayed text (none for the caret) and whether it is shown.
// Parts 0, 1, 3 and 4 are always shown; the caret only while the field is focused and the blink
// shows it.
struct FieldPartView {
    std::optional<std::string_view> text;
    bool shown = true;
};
FieldPartView glue_field_part(const textinput::EditBoxState& state, std::string_view displayed, bool focused,
                              GlueFieldPart part);

// Writes a part's text and visibility only where they differ, so a steady field causes no change.
void paint_part(const textinput::EditBoxState& state, std::string_view displayed, bool focused, GlueFieldPart part,
                std::optional<engine::Mut<engine::Text>>& text, engine::Mut<engine::Visibility>& visibility);

// Paints every node of a field from the state; `parts` yields (part, optional text, visibility).
template <class Parts>
void paint_glue_field(const textinput::EditBoxState& state, bool focused, Parts&& parts) {
    const std::string displayed = state.display();
    for (auto&& [part, text, visibility] : parts) paint_part(state, displayed, focused, part, text, visibility);
}

// The caret of a field: a zero-wide node of the line's height, hidden, drawn above its neighbours,
// with a 4-unit white bar that overlaps the start of the next part. Answers the caret node.
engine::Entity spawn_caret_bar(engine::Commands& commands, engine::Entity parent, GlueFieldPart part, float size,
                               float scale);
template <class... Marker>
void caret_bar(engine::Commands& commands, engine::Entity parent, GlueFieldPart part, float size, float scale,
               Marker... marker) {
    const engine::Entity caret = spawn_caret_bar(commands, parent, part, size, scale);
    (commands.entity(caret).insert(std::move(marker)), ...);
}

// The field's nodes: the root, and the five parts in order (the caret third).
struct EditBox {
    engine::Entity root;
    std::array<engine::Entity, 5> parts;
};
// A field of width × height glue units, framed with the tooltip art when both its pieces loaded
// and on a translucent background otherwise. The parts are empty and the caret hidden until the
// first painting.
EditBox spawn_glue_edit_box(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art,
                            const std::string& font, float width, float height, FieldColours colours, FieldInsets insets,
                            float scale);
// Gives the four text parts of a field an empty text in `colour`: the parts start white and the
// painting keeps a part's colour, so the field then draws its text in that colour.
void colour_text_parts(engine::Commands& commands, const EditBox& box, glm::vec4 colour);
// root_extra goes on the root, the markers on every part (the caret included).
template <class... Extra, class... Marker>
void glue_edit_box(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art, const std::string& font,
                   std::tuple<Extra...> root_extra, float width, float height, FieldColours colours, FieldInsets insets,
                   float scale, Marker... text_marker) {
    const EditBox box = spawn_glue_edit_box(commands, parent, art, font, width, height, colours, insets, scale);
    widgets::insert_each(commands.entity(box.root), std::move(root_extra));
    for (engine::Entity part : box.parts) (commands.entity(part).insert(text_marker), ...);
}

}  // namespace quarnel_app::glue::edit_field
