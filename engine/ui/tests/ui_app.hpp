// A small app with the node interface over a primary window, and a text backend whose glyphs are
// all one width, for the layout and focus tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/text_backend.hpp"

namespace engine::ui_test {

// Every character is font_size / 2 wide and a line is font_size high (both times the scale);
// wrapping breaks between any two characters.
struct FixedWidthText final : TextBackend {
    int measures = 0;
    glm::vec2 measure(const Text& text, const TextFont& font, const TextLayout& layout, float scale,
                      std::optional<float> max_width) override {
        ++measures;
        size_t n = 0;
        for (const TextSpan& s : text.spans) n += s.text.size();
        float glyph = font.font_size * 0.5f * scale, line = font.font_size * scale;
        size_t per_line = n;
        if (layout.wrap && max_width) per_line = std::max<size_t>(1, size_t(*max_width / glyph));
        if (n == 0) return {0, line};
        size_t lines = (n + per_line - 1) / per_line;
        return {float(std::min(n, per_line)) * glyph, float(lines) * line};
    }
    std::vector<PositionedGlyph> layout(const Text&, const TextFont&, const TextLayout&, float, glm::vec2) override {
        return {};
    }
    uint64_t revision() override { return 0; }
};

struct UiApp {
    App app;
    World& w = app.world();
    std::shared_ptr<FixedWidthText> text = std::make_shared<FixedWidthText>();
    Entity window;

    explicit UiApp(glm::uvec2 size = {800, 600}, float scale = 1) {
        app.add_plugin(HierarchyPlugin{}).add_plugin(VisibilityPlugin{}).add_plugin(UiPlugin{});
        w.insert_resource(platform::InputState{});
        w.insert_resource(UiTextBackend{text});
        platform::Window win;
        win.physical = size;
        win.scale_factor = scale;
        window = w.spawn(win, platform::PrimaryWindow{});
    }
    const ComputedNode& node(Entity e) const { return *w.get<ComputedNode>(e); }
    platform::InputState& input() { return *w.res_mut<platform::InputState>(); }
};

}  // namespace engine::ui_test
