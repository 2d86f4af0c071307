// The node interface's layout step (engine::ui_layout, the system of UiLayout) over a glue screen of
// about 300 nodes, three ways: every node moves (the window's width alternates by one pixel), one
// text changes (the edit field's text alternates between two lengths) and nothing changed (the
// step's early exit). Divide the first two by the unchanged frame measured in the same run.
//
// The screen is built like the pre-game screens: a header with a title and buttons, a tab strip
// over a list of character rows (icon, name and detail, level) with a scroll bar, a centre pane
// with absolute labels, turn buttons, a stats table and an edit field with its caret, a column of
// buttons and check boxes, a footer with an absolute version line, a modal dialog above everything
// (its own global z-index) and a wrapped tooltip. Texts are measured by a fake backend whose cost
// is fixed per character, so that the figures are the layout's own.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/text_backend.hpp"

namespace glue_layout_bench {

using namespace engine;

// Every character is half the font size wide, a line is the font size high; wrapping breaks
// between any two characters. Counts its calls, so that each road shows how much it measured.
struct FixedCostText final : TextBackend {
    // Only ever goes up; the benchmark subtracts two readings around one frame to learn how many
    // texts that frame measured.
    uint64_t measures = 0;
    // Answers the size of the text block in scaled pixels. At font size 14 and scale 1 a character
    // is 7 wide, so "Thalrin" gives 49 by 14 and "Thalrinn" 56 by 14. The 71 characters of the
    // dialog's message, wrapped into 360 pixels, fit 51 to a line and give two lines, 357 by 28.
    glm::vec2 measure(const Text& text, const TextFont& font, const TextLayout& layout, float scale,
                      std::optional<float> max_width) override {
        ++measures;
        size_t n = 0;
        // Counts bytes, which equals characters as long as the texts stay plain ASCII, as they are
        // here.
        for (const TextSpan& s : text.spans) n += s.text.size();
        const float glyph = font.font_size * 0.5f * scale, line = font.font_size * scale;
        // An empty text still takes up one line's height. Leaving here also keeps per_line from
        // being zero in the division below.
        if (n == 0) return {0, line};
        size_t per_line = n;
        // At least one character goes on a line even when the width is below one glyph; a zero
        // here would divide by zero in the line count.
        if (layout.wrap && max_width) per_line = std::max<size_t>(1, size_t(*max_width / glyph));
        // Rounds up, so a partly filled last line counts as a whole one: 71 characters at 51 a
        // line are (71 + 50) / 51 = 2.
        const size_t lines = (n + per_line - 1) / per_line;
        return {float(std::min(n, per_line)) * glyph, float(lines) * line};
    }
    // Gives back no glyphs at all, so a caller that asks for placed glyphs adds no text cost to
    // the figures.
    std::vector<PositionedGlyph> layout(const Text&, const TextFont&, const TextLayout&, float, glm::vec2) override {
        return {};
    }
    // Constant, so a caller that compares revisions sees no change in the backend between frames.
    uint64_t revision() override { return 0; }
};

// Fixes the second argument of ui_layout, which leaves a function of the world alone that can be
// registered as a system.
void layout_step(World& w) { ui_layout(w, false); }

// The order is part of the benchmark's interface: the registered arguments 0, 1 and 2 are cast
// straight to these values, and the argument's name spells out the same order.
enum class Change { Relayout, OneText, None };

// character_list picks from these with i % 7, so the list must not get shorter than seven names
// without changing that too.
const char* const kNames[] = {"Thalrinn", "Oskvar", "Mirelle", "Dunbrak", "Sefyra", "Korrin", "Alowen"};

// Spawns the screen's node tree into a borrowed world, which must outlive it. The small helpers
// (node, panel, text, button) make the entities, the part methods combine them, and build() calls
// the parts in order.
class Screen {
public:
    World& w;
    Handle<Image> frame_art, icon_art;
    // Raised only in node(), which the other helpers go through, so it is the true size of the
    // tree: 302 after build(), of which 168 are the 24 character rows at seven nodes each.
    size_t nodes = 0;
    // Set by centre_pane(); a frame that changes the text may run only after build().
    Entity edit_text;

    explicit Screen(World& world) : w(world) {
        auto& images = init_asset<Image>(w);
        frame_art = images.add(Image::solid(32, 32, {90, 70, 40, 255}));
        icon_art = images.add(Image::solid(64, 64, {200, 180, 120, 255}));
    }

    // Without a parent the entity stays a root; build() does that once, for the screen itself.
    Entity node(const Node& n, std::optional<Entity> parent) {
        ++nodes;
        const Entity e = w.spawn(n);
        if (parent) w.insert(e, ChildOf{*parent});
        return e;
    }
    // Padding and border are set here and replace whatever the caller's node held in those two
    // fields.
    Entity panel(Node n, Entity parent) {
        n.padding = UiRect::all(Val::px(10));
        n.border = UiRect::all(Val::px(2));
        const Entity e = node(n, parent);
        ImageNode img;
        img.image = frame_art;
        // Cuts the 32 pixel art 8 pixels in from each side, leaving a 16 pixel centre between the
        // corners.
        img.mode = ImageMode::sliced({BorderRect::all(8), {}, {}, 1});
        w.insert(e, std::move(img));
        return e;
    }
    // Returns the text's own entity, so that callers can add to it or keep it, as the dialog does
    // with its wrapping and the edit field with edit_text.
    Entity text(std::string s, float size, Entity parent, Node n = {}) {
        const Entity e = node(n, parent);
        TextFont f;
        f.font_size = size;
        w.insert(e, Text::plain(std::move(s)));
        w.insert(e, f);
        return e;
    }
    // Two nodes: the framed panel, which is returned, and its caption as a child.
    Entity button(std::string caption, Entity parent, Node n = {}) {
        // Only a width left automatic gets the default; the tabs keep their 52 pixels and the turn
        // buttons their 40. The height is 30 in either case.
        if (n.width.kind == Val::Auto) n.width = Val::px(120);
        n.height = Val::px(30);
        n.justify = JustifyContent::Center;
        n.align = AlignItems::Center;
        const Entity b = panel(n, parent);
        w.insert(b, Button{});
        text(std::move(caption), 14, b);
        return b;
    }
    static Node column(float gap = 6) {
        Node n;
        n.direction = FlexDirection::Column;
        n.row_gap = Val::px(gap);
        return n;
    }
    // Leaves the direction at the node's default and centres the children across it; build() sets
    // the alignment back to stretch for the body.
    static Node row(float gap = 6) {
        Node n;
        n.column_gap = Val::px(gap);
        n.align = AlignItems::Center;
        return n;
    }
    // Takes the node out of its parent's flow. To anchor at the right or bottom instead, callers
    // pass an automatic left or top and set the opposite side afterwards.
    static Node absolute(Val left, Val top) {
        Node n;
        n.position = PositionType::Absolute;
        n.left = left;
        n.top = top;
        return n;
    }

    void header(Entity root) {
        Node n = row(8);
        n.height = Val::px(48);
        n.justify = JustifyContent::SpaceBetween;
        n.padding = UiRect::axes(Val::px(12), Val::px(4));
        const Entity bar = panel(n, root);
        text("Testland - Character Selection", 22, bar);
        const Entity buttons = node(row(8), bar);
        for (const char* c : {"Realms", "Options", "Addons", "Credits"}) button(c, buttons);
    }

    void character_list(Entity body) {
        Node n = column(4);
        n.width = Val::percent(32);
        const Entity list = panel(n, body);
        const Entity tabs = node(row(2), list);
        for (const char* c : {"All", "Recent", "Horde", "Alliance", "Dead", "Other"}) {
            Node t;
            t.width = Val::px(52);
            button(c, tabs, t);
        }
        // The rows ask for 24 * 30 + 23 * 4 = 812 pixels, more than the whole 720 pixel window, so
        // they cannot all have their full height inside the list.
        for (int i = 0; i < 24; ++i) {
            Node r = row(6);
            r.height = Val::px(30);
            r.justify = JustifyContent::SpaceBetween;
            r.padding = UiRect::axes(Val::px(4), Val::px(2));
            r.margin.right = Val::px(14);  // room for the scroll bar
            const Entity entry = node(r, list);
            w.insert(entry, Button{});
            w.insert(entry, BackgroundColor{{0.1f, 0.1f, 0.1f, 0.6f}});
            const Entity left = node(row(6), entry);
            // This node sets no size of its own; the image has to provide it, cut to a 24 by 24
            // piece of the 64 pixel art.
            const Entity icon = node(Node{}, left);
            ImageNode img;
            img.image = icon_art;
            img.rect = URect{{0, 0}, {24, 24}};
            w.insert(icon, std::move(img));
            const Entity lines = node(column(0), left);
            text(kNames[i % 7], 14, lines);
            text("Level " + std::to_string(10 + i) + " Warrior - Green Hollow", 10, lines);
            text(std::to_string(10 + i), 14, entry);
        }
        // Top and bottom are both fixed and no height is given, so the track's height follows the
        // list's.
        Node track = absolute(Val::automatic(), Val::px(40));
        track.right = Val::px(2);
        track.bottom = Val::px(12);
        // These 12 pixels and the 2 at the right make up the 14 that the rows leave free as their
        // margin.
        track.width = Val::px(12);
        const Entity scroll = node(track, list);
        w.insert(scroll, BackgroundColor{{0, 0, 0, 0.5f}});
        Node thumb = absolute(Val::px(0), Val::percent(10));
        thumb.width = Val::percent(100);
        thumb.height = Val::percent(20);
        node(thumb, scroll);
        for (float top : {0.0f, 88.0f}) {
            Node arrow = absolute(Val::px(0), Val::percent(top));
            arrow.width = Val::px(12);
            arrow.height = Val::px(12);
            node(arrow, scroll);
        }
    }

    // The name, turn buttons and stats table are absolute, so the group with the edit field is the
    // only child in the flow, and the end justification puts it at the bottom.
    void centre_pane(Entity body) {
        Node n;
        n.width = Val::percent(36);
        n.direction = FlexDirection::Column;
        n.justify = JustifyContent::End;
        n.align = AlignItems::Center;
        n.padding = UiRect::all(Val::px(12));
        const Entity pane = node(n, body);
        text("Thalrinn", 26, pane, absolute(Val::percent(40), Val::px(8)));
        Node turn = absolute(Val::px(8), Val::automatic());
        turn.bottom = Val::px(80);
        turn.width = Val::px(40);
        button("<", pane, turn);
        // The same node is used again for the right button; left must go back to automatic, or
        // left, right and width would all be fixed at once.
        turn.left = Val::automatic();
        turn.right = Val::px(8);
        button(">", pane, turn);
        Node table = column(2);
        table.position = PositionType::Absolute;
        table.left = Val::px(16);
        table.top = Val::px(48);
        const Entity stats = node(table, pane);
        w.insert(stats, ZIndex{2});
        for (const char* stat : {"Strength", "Agility", "Stamina", "Intellect", "Spirit", "Armour", "Health", "Mana"}) {
            Node r = row(12);
            r.justify = JustifyContent::SpaceBetween;
            r.width = Val::px(140);
            const Entity line = node(r, stats);
            text(stat, 11, line);
            text("123", 11, line);
        }
        const Entity field_group = node(column(2), pane);
        text("Character name", 12, field_group);
        Node f;
        f.width = Val::px(220);
        // With width and height both fixed, the edit text can alternate between its two lengths
        // without changing the field's own size.
        f.height = Val::px(28);
        f.border = UiRect::all(Val::px(1));
        f.padding = UiRect::axes(Val::px(6), Val::px(3));
        f.align = AlignItems::Center;
        const Entity field = node(f, field_group);
        w.insert(field, BackgroundColor{{0, 0, 0, 0.8f}});
        w.insert(field, BorderColor::all({0.6f, 0.5f, 0.2f, 1}));
        edit_text = text("Thalrin", 14, field);
        Node caret = absolute(Val::px(60), Val::percent(15));
        caret.width = Val::px(2);
        caret.height = Val::percent(70);
        node(caret, field);
    }

    void options_column(Entity body) {
        Node n = column(6);
        n.width = Val::percent(28);
        n.align = AlignItems::Start;
        const Entity col = panel(n, body);
        text("Character", 18, col);
        for (const char* c : {"Enter World", "Create New", "Delete", "Rename", "Customise", "Back", "Manage", "Shop"}) button(c, col);
        for (const char* c : {"Show helm", "Show cloak", "Auto loot", "Quick cast", "Subtitles", "Safe mode"}) {
            const Entity line = node(row(6), col);
            Node box;
            box.width = Val::px(16);
            box.height = Val::px(16);
            const Entity check = panel(box, line);
            Node tick = absolute(Val::px(2), Val::px(2));
            tick.width = Val::px(12);
            tick.height = Val::px(12);
            node(tick, check);
            text(c, 12, line);
        }
    }

    void footer(Entity root) {
        Node n = row(8);
        n.height = Val::px(40);
        n.justify = JustifyContent::SpaceBetween;
        const Entity bar = node(n, root);
        for (int side = 0; side < 2; ++side) {
            const Entity group = node(row(8), bar);
            // Both branches name the vector type because a conditional cannot choose between bare
            // brace lists; the loop keeps the temporary alive until it ends.
            for (const char* c : side == 0 ? std::vector<const char*>{"Menu", "Help", "Support"}
                                           : std::vector<const char*>{"Back", "Quit", "Enter"})
                button(c, group);
        }
        // Being absolute, the version line does not count as a third item when the bar spreads its
        // two groups to the ends.
        Node version = absolute(Val::px(4), Val::automatic());
        version.bottom = Val::px(2);
        text("Version 0.0.1 (test) Dec 27 2026", 10, bar, version);
    }

    void dialog(Entity root) {
        // 35 percent before and 30 percent of size leave 35 after, which centres the box both
        // ways.
        Node n = absolute(Val::percent(35), Val::percent(35));
        n.width = Val::percent(30);
        n.height = Val::percent(30);
        n.direction = FlexDirection::Column;
        n.justify = JustifyContent::SpaceBetween;
        n.align = AlignItems::Center;
        const Entity box = panel(n, root);
        w.insert(box, GlobalZIndex{10});
        Node message;
        // Bounds the message by the box, so the wrapping set below has a width to break at.
        message.max_width = Val::percent(100);
        const Entity m = text("Are you sure you want to delete this character? Type DELETE to confirm.", 14, box, message);
        w.insert(m, TextLayout{Justify::Center, true});
        const Entity buttons = node(row(12), box);
        button("Accept", buttons);
        button("Cancel", buttons);
    }

    void tooltip(Entity root) {
        Node n = absolute(Val::px(300), Val::px(200));
        // The text's 76 characters at 6 pixels each would be 456 wide on one line, so this limit
        // is what makes it wrap.
        n.max_width = Val::px(220);
        n.padding = UiRect::all(Val::px(6));
        const Entity tip = node(n, root);
        w.insert(tip, BackgroundColor{{0, 0, 0, 0.9f}});
        w.insert(tip, ZIndex{5});
        text("Enters the world with the selected character, on the realm shown at the top.", 12, tip);
    }

    // Call once. The header, body and footer stack in the root's column; the dialog and tooltip
    // are absolute and take no room there.
    void build() {
        Node r = column(8);
        r.padding = UiRect::all(Val::px(16));
        const Entity root = node(r, std::nullopt);
        header(root);
        Node b = row(0);
        b.align = AlignItems::Stretch;
        b.height = Val::percent(78);
        // The three panes take 32, 36 and 28 percent; two gaps of 2 percent bring the row to
        // exactly 100.
        b.column_gap = Val::percent(2);
        const Entity body = node(b, root);
        character_list(body);
        centre_pane(body);
        options_column(body);
        footer(root);
        dialog(root);
        tooltip(root);
    }
};

// Member order matters: the screen's constructor already adds its images to the world, so the
// world must be declared first.
struct Bench {
    World w;
    // Shared with the world's text backend resource, so the call count can be read from here while
    // the layout uses the same object.
    std::shared_ptr<FixedCostText> text = std::make_shared<FixedCostText>();
    Screen screen{w};
    Entity window;
    SystemId layout;
    int frame_no = 0;

    Bench() {
        // Both sets of hooks go in before build() spawns the first node, so no node or parent link
        // is inserted without them.
        install_hierarchy_hooks(w);
        install_node_hooks(w);
        w.init_resource<UiScale>();
        w.init_resource<UiStack>();
        w.insert_resource(UiTextBackend{text});
        platform::Window win;
        win.physical = {1280, 720};
        window = w.spawn(win, platform::PrimaryWindow{});
        screen.build();
        layout = w.register_system("ui_layout", &layout_step);
        (void)w.run_system(layout);  // the first frame lays out and inserts everything
    }

    // Makes one change and runs the layout once. The counter goes up first, so the first call is
    // odd and takes the value that differs from the one the constructor laid out.
    void frame(Change change) {
        ++frame_no;
        switch (change) {
            // Alternating by parity means the width differs from the frame before each time: 1280
            // at the start, then 1279, 1280, 1279.
            case Change::Relayout: w.get_mut<platform::Window>(window)->physical.x = frame_no % 2 ? 1279 : 1280; break;
            case Change::OneText:
                w.get_mut<Text>(screen.edit_text)->spans[0].text = frame_no % 2 ? "Thalrinn" : "Thalrin";
                break;
            // Does not even ask for mutable access, so nothing in the world is touched before the
            // layout runs.
            case Change::None: break;
        }
        (void)w.run_system(layout);
    }
};

// Each call builds a new world and screen outside the timed loop; the timed part is the whole of
// frame(), including its small edit.
void BM_GlueScreenLayout(benchmark::State& state) {
    const auto change = Change(state.range(0));
    Bench b;
    // One frame tells how much the timed frames measure.
    const uint64_t before = b.text->measures;
    // This frame is untimed and has number 1, so the timed frames go on from 2 and the alternation
    // is not broken.
    b.frame(change);
    state.counters["nodes"] = double(b.screen.nodes);
    state.counters["text_measures"] = double(b.text->measures - before);
    for (auto _ : state) b.frame(change);
}

}  // namespace glue_layout_bench

BENCHMARK(glue_layout_bench::BM_GlueScreenLayout)
    ->ArgName("relayout0_onetext1_unchanged2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
