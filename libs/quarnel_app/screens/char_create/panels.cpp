#include "quarnel_app/screens/char_create/panels.hpp"

#include <tuple>
#include <utility>

#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::char_create {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
namespace widgets = glue::widgets;
namespace art = glue::art;

const glm::vec4 kPanelBlue = widgets::srgb(0.09f, 0.09f, 0.19f);
const glm::vec4 kFlatPanel = widgets::srgb(0.09f, 0.09f, 0.19f, 0.8f);

// The part of the scroll art the panels show: the middle quarter of each 32-texel button sheet.
constexpr float kCropLow = 0.25f, kCropHigh = 0.75f;

Node at(float left, float top, float width, float height, float s) {
    Node n = widgets::absolute_node();
    n.left = Val::px(left * s);
    n.top = Val::px(top * s);
    n.width = Val::px(width * s);
    n.height = Val::px(height * s);
    return n;
}

engine::ImageNode cropped(const art::ImageHandle& image, glm::vec2 size, float left, float top, float right,
                          float bottom) {
    engine::ImageNode node = widgets::white_image(image);
    node.rect = art::tc_rect(size.x, size.y, left, right, top, bottom);
    return node;
}

// The tiled backing and the border, or a flat translucent face when either piece is missing; the
// tinted node carries the accent tint the refresh writes.
void backdrop(engine::Commands& commands, Entity panel, const art::GlueArt& art, float s) {
    if (!art.tooltip_bg || !art.text_panel_edges) {
        commands.entity(panel).insert(engine::BackgroundColor{kFlatPanel}).insert(DynTint{DynTint::Accent});
        return;
    }
    Node bg = widgets::absolute_node();
    bg.left = Val::px(8 * s);
    bg.right = Val::px(4 * s);
    bg.top = Val::px(4 * s);
    bg.bottom = Val::px(8 * s);
    // 32 × s / 64: tiles at half their texel size, times the scale.
    commands.spawn(glue::backdrop::tiled_bg_node(*art.tooltip_bg, 32, s, kPanelBlue), bg, DynTint{DynTint::Accent},
                   engine::ChildOf{panel});
    glue::backdrop::backdrop_border(commands, panel, *art.text_panel_edges, 32, widgets::kFaceWhite);
}

// The panel icon's top and size, and how far it reaches into the text area below the area's top.
constexpr float kIconTop = -8, kIconSize = 48, kAreaTop = 10;
constexpr float kIconOverhang = kIconTop + kIconSize - kAreaTop;

// The text area: title, description and (race panel only) the racial abilities, scrolled as one.
Entity text_area(engine::Commands& commands, Entity panel, PanelKind kind, const std::string& font, float s) {
    Node n = widgets::absolute_node();
    n.left = Val::px(17 * s);
    n.top = Val::px(kAreaTop * s);
    n.bottom = Val::px(10 * s);
    n.width = Val::px(190 * s);
    n.direction = engine::FlexDirection::Column;
    // The scrolled texts show only inside the area.
    const Entity area = commands
                            .spawn(n, InfoScroll{}, engine::ClipChildren{}, engine::Interaction::None,
                                   engine::FocusPolicy::Block, engine::ChildOf{panel})
                            .id();
    const uint8_t sub = uint8_t(kind);
    Node title;
    title.margin.left = Val::px(32 * s);  // clears the icon
    // The icon also hangs 30 units down into the area (it ends 40 below the panel's top, the area
    // starts 10 below it) and draws above the texts: a title row of only its own text's height let
    // the icon cover the first words of the description. The title row is as tall as the overhang,
    // so the description starts below the icon.
    title.height = Val::px(kIconOverhang * s);
    widgets::outlined_text(commands, area, title, std::tuple<>(), widgets::GlueTextSpec{"", widgets::kGlueGold, 18, false},
                           font, s, DynText{DynText::Name, sub});
    Node body;
    body.margin.top = Val::px(2 * s);
    widgets::outlined_text(commands, area, body, std::tuple<>(), widgets::GlueTextSpec{"", widgets::kFaceWhite, 12, true},
                           font, s, DynText{DynText::Info, sub});
    if (kind == PanelKind::Race)
        widgets::outlined_text(commands, area, body, std::tuple<>(),
                               widgets::GlueTextSpec{"", widgets::kGlueGold, 12, true}, font, s,
                               DynText{DynText::Abilities, 0});
    return area;
}

void panel(engine::Commands& commands, Entity stack, const art::GlueArt& art, const std::string& font, PanelSpec spec,
           float s) {
    Node n;
    n.width = Val::percent(100);
    n.height = Val::px(spec.height * s);
    const Entity p = commands.spawn(n, engine::ChildOf{stack}).id();
    backdrop(commands, p, art, s);
    engine::ImageNode empty;
    empty.colour = glm::vec4(0.0f);
    // Overhangs the panel's top-left corner, above the backing and the border.
    commands.spawn(empty, at(-3, kIconTop, 48, kIconSize, s), engine::ZIndex{1}, DynIcon{DynIcon::Chosen, uint8_t(spec.kind)},
                   engine::ChildOf{p});
    const Entity area = text_area(commands, p, spec.kind, font, s);
    if (art.scroll) scrollbar(commands, p, *art.scroll, area, spec.height, s);
}

// An arrow at `top` glue units down the track; `step` is in logical pixels.
void arrow(engine::Commands& commands, Entity track, const art::ScrollBtnArt& button, Entity text_area, float top,
           bool up, float step, float s) {
    const Entity e =
        commands
            .spawn(at(0, top, 16, 16, s), engine::Button{}, engine::Interaction::None, widgets::GlueDisabled{},
                   cropped(button.up, button.size, kCropLow, kCropLow, kCropHigh, kCropHigh),
                   ScrollArrow{text_area, step, up}, engine::ChildOf{track})
            .id();
    commands.spawn(widgets::Hilight{}, engine::MaterialNode<glue::add_material::AddUiMaterial>{button.highlight},
                   widgets::cover_node(), engine::Visibility::Hidden, engine::ChildOf{e});
}

}  // namespace

void right_stack(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                 const std::string& font, float s) {
    Node n = widgets::absolute_node();
    n.right = Val::px(20 * s);
    n.top = Val::px(20 * s);
    n.width = Val::px(240 * s);
    n.direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(10 * s);
    const Entity stack = commands.spawn(n, engine::ChildOf{parent}).id();
    for (const PanelSpec& spec : kInfoPanels) panel(commands, stack, art, font, spec, s);
}

void scrollbar(engine::Commands& commands, engine::Entity panel, const glue::art::ScrollArt& art,
               engine::Entity text_area, float height, float s) {
    const float h = height;
    if (art.track_top)
        commands.spawn(at(204, 6, 32, 128, s), widgets::white_image(art.track_top->image), ScrollHides{text_area},
                       engine::Visibility::Inherited, engine::ChildOf{panel});
    if (art.trainer_bar)
        commands.spawn(at(204, h - 131, 30, 123, s),
                       cropped(art.trainer_bar->image, art.trainer_bar->size, 0.53125f, 0.03125f, 1, 1),
                       ScrollHides{text_area}, engine::Visibility::Inherited, engine::ChildOf{panel});
    const Entity track = commands
                             .spawn(at(213, 10, 16, h - 20, s), ScrollHides{text_area}, engine::Visibility::Inherited,
                                    engine::ChildOf{panel})
                             .id();
    // An arrow scrolls half of the thumb's travel area; the thumb's span is that area less its own height.
    const float step = 0.5f * (h - 52) * s;
    arrow(commands, track, art.up, text_area, 0, true, step, s);
    arrow(commands, track, art.down, text_area, h - 36, false, step, s);
    const Entity travel = commands.spawn(at(0, 16, 16, h - 52, s), engine::ChildOf{track}).id();
    commands.spawn(at(0, 0, 16, 16, s), engine::Button{}, engine::Interaction::None,
                   cropped(art.knob.image, art.knob.size, kCropLow, kCropLow, kCropHigh, kCropHigh),
                   ScrollThumb{text_area, (h - 52 - 16) * s}, engine::ChildOf{travel});
}

}  // namespace quarnel_app::char_create
