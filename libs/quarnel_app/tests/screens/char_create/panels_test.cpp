// The information panels: where the stack and its panels lie, which texts each panel holds, that
// every scroll-bar part addresses its own panel's text area with that panel's step and span, and
// the flat faces and missing scroll bars without the art.
#include "quarnel_app/screens/char_create/panels.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::char_create {
namespace {

using engine::Entity;
namespace art = glue::art;

struct Built {
    float s = 1;
    const art::GlueArt* art = nullptr;
    Entity canvas = Entity::PLACEHOLDER;
};
void build_stack(engine::Commands commands, engine::ResMut<Built> b) {
    if (b.get().canvas != Entity::PLACEHOLDER) return;
    Built& built = b.edit();
    engine::Node full;
    full.width = full.height = engine::Val::percent(100);
    built.canvas = commands.spawn(full).id();
    right_stack(commands, built.canvas, *built.art, "mpq://Fonts/FRIZQT__.ttf", built.s);
}

// The stack built under a full-window node at scale s.
struct Stack {
    engine::App app;
    engine::World& w = app.world();
    Stack(const art::GlueArt& art, float s) {
        engine::install_hierarchy_hooks(w);
        w.insert_resource(Built{s, &art});
        app.add_systems(engine::Update, engine::system<&build_stack>("t::build_stack"));
        app.update();
    }
    Entity parent(Entity e) { return w.get<engine::ChildOf>(e)->parent; }
    // The text areas by panel kind, found through their titles.
    std::map<uint8_t, Entity> areas() {
        std::map<uint8_t, Entity> out;
        for (auto [e, m] : w.query<Entity, const DynText&>())
            if (m.kind == DynText::Name) {
                Entity up = e;
                while (!w.get<InfoScroll>(up)) up = parent(up);
                out[m.sub] = up;
            }
        return out;
    }
    template <class M>
    size_t count() {
        return w.query<Entity, engine::With<M>>().count();
    }
};

// Every texture of the panels, each its own small image.
struct FullArt {
    engine::Assets<engine::Image> images;
    engine::Assets<glue::add_material::AddUiMaterial> overlays;
    art::GlueArt art;

    art::ImageHandle image(uint32_t w = 32, uint32_t h = 32) {
        return images.add(engine::Image::solid(w, h, {9, 9, 9, 255}));
    }
    art::ScrollBtnArt button() {
        return {image(), image(), image(), overlays.add(glue::add_material::AddUiMaterial{{}, image()}), {32, 32}};
    }
    FullArt(bool backdrop, bool scroll) {
        if (backdrop) {
            art.tooltip_bg = image();
            glue::backdrop::BackdropEdges edges;
            for (auto& e : edges.images) e = image(16, 16);
            art.text_panel_edges = edges;
        }
        if (!scroll) return;
        art::ScrollArt bar;
        bar.up = button();
        bar.down = button();
        bar.knob.image = image(16, 16);
        bar.knob.size = {16, 16};
        bar.track_top = art::SizedImage{image(16, 64), {16, 64}};
        bar.trainer_bar = art::SizedImage{image(16, 64), {16, 64}};
        art.scroll = std::move(bar);
    }
};

// At s = 1 the stack spans 20 to 260 left of the canvas's right edge and the panels end 670 below
// its top; at s = 2 all of it doubles.
TEST(CharCreatePanels, TheStackHangsFromTheTopRightCorner) {
    for (const float s : {1.0f, 2.0f}) {
        FullArt a(true, true);
        Stack st(a.art, s);
        engine::layout_ui(st.w, engine::UiViewport{{0, 0}, {1600, 1536}, 1, true});
        const auto areas = st.areas();
        ASSERT_EQ(areas.size(), 3u);
        const engine::URect faction = st.w.get<engine::ComputedNode>(st.parent(areas.at(0)))->rect();
        const engine::URect klass = st.w.get<engine::ComputedNode>(st.parent(areas.at(2)))->rect();
        EXPECT_EQ(faction.min, glm::vec2(1600 - 260 * s, 20 * s)) << s;
        EXPECT_EQ(klass.max, glm::vec2(1600 - 20 * s, 670 * s)) << s;
        // The text area leaves 10 above and below; the icon overhangs the panel's corner.
        const engine::URect race_area = st.w.get<engine::ComputedNode>(areas.at(1))->rect();
        EXPECT_EQ(race_area.size(), glm::vec2(190, 240) * s) << s;
    }
}

// The icon draws above the texts and hangs into the text area: each panel's description (and the
// race panel's abilities) starts below the icon's bottom edge, not under it.
TEST(CharCreatePanels, TheDescriptionsStartBelowTheIcons) {
    for (const float s : {1.0f, 2.0f}) {
        FullArt a(true, true);
        Stack st(a.art, s);
        engine::layout_ui(st.w, engine::UiViewport{{0, 0}, {1600, 1536}, 1, true});
        std::map<uint8_t, float> icon_bottom;
        for (auto [e, icon] : st.w.query<Entity, const DynIcon&>())
            icon_bottom[icon.sub] = st.w.get<engine::ComputedNode>(e)->rect().max.y;
        ASSERT_EQ(icon_bottom.size(), 3u);
        size_t texts = 0;
        for (auto [e, m] : st.w.query<Entity, const DynText&>()) {
            if (m.kind == DynText::Name) continue;
            const uint8_t panel = m.kind == DynText::Abilities ? 1 : m.sub;
            EXPECT_GE(st.w.get<engine::ComputedNode>(e)->rect().min.y, icon_bottom.at(panel))
                << int(m.kind) << "/" << int(m.sub) << " at " << s;
            ++texts;
        }
        EXPECT_EQ(texts, 4u);
    }
}

// Text scrolled out of a panel's text area is cut at the area's edges, panel by panel.
TEST(CharCreatePanels, TheTextsShowOnlyInsideTheirTextArea) {
    FullArt a(true, true);
    Stack st(a.art, 1.0f);
    engine::layout_ui(st.w, engine::UiViewport{{0, 0}, {1600, 1536}, 1, true});
    const auto areas = st.areas();
    ASSERT_EQ(areas.size(), 3u);
    for (auto [e, m] : st.w.query<Entity, const DynText&>()) {
        Entity area = e;
        while (!st.w.get<InfoScroll>(area)) area = st.parent(area);
        const std::optional<engine::URect>& clip = st.w.get<engine::ComputedNode>(e)->clip;
        ASSERT_TRUE(clip) << int(m.kind) << "/" << int(m.sub);
        EXPECT_EQ(*clip, st.w.get<engine::ComputedNode>(area)->rect()) << int(m.kind) << "/" << int(m.sub);
    }
}

// Each panel's arrows, thumb and track parts address its own text area, with its panel's step and
// span; the race panel alone carries the abilities text.
TEST(CharCreatePanels, EachScrollBarAddressesItsOwnTextArea) {
    struct Case {
        uint8_t kind;
        float step, span;
        size_t texts;
    };
    const std::vector<Case> cases = {{0, 54, 92, 2}, {1, 104, 192, 3}, {2, 79, 142, 2}};
    for (const float s : {1.0f, 2.0f}) {
        FullArt a(true, true);
        Stack st(a.art, s);
        const auto areas = st.areas();
        ASSERT_EQ(areas.size(), 3u);
        for (const Case& c : cases) {
            const Entity area = areas.at(c.kind);
            const Entity panel = st.parent(area);
            std::map<bool, int> arrows;
            for (auto [e, arrow] : st.w.query<Entity, const ScrollArrow&>()) {
                if (arrow.target != area) continue;
                ++arrows[arrow.up];
                EXPECT_FLOAT_EQ(arrow.step, c.step * s) << int(c.kind);
                EXPECT_EQ(st.parent(st.parent(e)), panel) << "the arrow sits on its own panel's track";
                EXPECT_NE(st.w.get<glue::widgets::GlueDisabled>(e), nullptr);
            }
            EXPECT_EQ(arrows, (std::map<bool, int>{{false, 1}, {true, 1}})) << int(c.kind);
            int thumbs = 0, hides = 0;
            for (auto [thumb] : st.w.query<const ScrollThumb&>())
                if (thumb.target == area) {
                    ++thumbs;
                    EXPECT_FLOAT_EQ(thumb.span, c.span * s) << int(c.kind);
                }
            for (auto [e, h] : st.w.query<Entity, const ScrollHides&>())
                if (h.target == area) {
                    ++hides;
                    EXPECT_EQ(st.parent(e), panel);
                    EXPECT_EQ(*st.w.get<engine::Visibility>(e), engine::Visibility::Inherited);
                }
            EXPECT_EQ(thumbs, 1) << int(c.kind);
            EXPECT_EQ(hides, 3) << "both track images and the track, panel " << int(c.kind);
            EXPECT_EQ(st.w.get<engine::Children>(area)->size(), c.texts) << int(c.kind);
            EXPECT_EQ(*st.w.get<engine::Interaction>(area), engine::Interaction::None);
            EXPECT_EQ(*st.w.get<engine::FocusPolicy>(area), engine::FocusPolicy::Block);
        }
        std::map<uint8_t, int> icons;
        for (auto [icon] : st.w.query<const DynIcon&>()) icons[icon.sub] += icon.kind == DynIcon::Chosen;
        EXPECT_EQ(icons, (std::map<uint8_t, int>{{0, 1}, {1, 1}, {2, 1}}));
        EXPECT_EQ(st.count<ScrollArrow>(), 6u);
    }
}

// Without the backing or the border the panel itself is the flat tinted face; without the scroll
// art no arrow, thumb or track part exists.
TEST(CharCreatePanels, MissingArtGivesFlatFacesAndNoScrollBar) {
    struct Case {
        bool backdrop, scroll;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        FullArt a(c.backdrop, c.scroll);
        if (c.backdrop && !c.scroll) a.art.text_panel_edges.reset();  // the border alone missing
        const bool framed = a.art.tooltip_bg && a.art.text_panel_edges;
        Stack st(a.art, 1);
        const auto areas = st.areas();
        size_t tinted_panels = 0, tinted = 0;
        for (auto [e, tint] : st.w.query<Entity, const DynTint&>()) {
            EXPECT_EQ(tint.kind, DynTint::Accent);
            ++tinted;
            for (const auto& entry : areas)
                if (st.parent(entry.second) == e) {
                    ++tinted_panels;
                    const glm::vec4 face = st.w.get<engine::BackgroundColor>(e)->colour;
                    EXPECT_FLOAT_EQ(face.a, 0.8f);
                }
        }
        EXPECT_EQ(tinted, 3u);
        EXPECT_EQ(tinted_panels, framed ? 0u : 3u) << "backdrop " << c.backdrop << " scroll " << c.scroll;
        EXPECT_EQ(st.count<glue::backdrop::BackdropRig>(), framed ? 3u : 0u);
        const size_t bar = c.scroll ? 1 : 0;
        EXPECT_EQ(st.count<ScrollArrow>(), 6 * bar);
        EXPECT_EQ(st.count<ScrollThumb>(), 3 * bar);
        EXPECT_EQ(st.count<ScrollHides>(), 9 * bar);
        EXPECT_EQ(st.count<InfoScroll>(), 3u) << "the text areas scroll without a bar";
    }
}

}  // namespace
}  // namespace quarnel_app::char_create
