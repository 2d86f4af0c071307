/*
 * Hooks the node interface into the app's schedule. The focus step runs in PreUpdate, and the
 * layout runs in PostUpdate and is handed the entities that lost a component it reads. A hook on
 * Node gives new nodes the components that these steps work on.
 */
#include "engine/ui/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/transform.hpp"

namespace engine::ui_plugin_detail {

// Marks a world whose hooks are set, so that a second install_node_hooks call does not chain the
// hook onto itself.
struct NodeHooksInstalled {};

void ui_focus_system(World& w, Res<platform::InputState>, Local<UiFocusMemo> memo) { update_interactions(w, *memo); }

// The layout compares every entity that lost a component it reads with what it saw last.
void ui_layout_system(World& w, RemovedComponents<Node> nodes, RemovedComponents<ChildOf> links,
                      RemovedComponents<Children> children, RemovedComponents<ClipChildren> clips,
                      RemovedComponents<Text> texts, RemovedComponents<TextFont> fonts,
                      RemovedComponents<TextLayout> text_layouts, RemovedComponents<ImageNode> images,
                      RemovedComponents<ZIndex> z, RemovedComponents<GlobalZIndex> global_z) {
    // An entity that lost several of these components appears here once for each.
    std::vector<Entity> removed;
    auto take = [&](auto& reader) {
        if (reader.is_empty()) return;
        for (Entity e : reader.read()) removed.push_back(e);
    };
    take(nodes);
    take(links);
    take(children);
    take(clips);
    take(texts);
    take(fonts);
    take(text_layouts);
    take(images);
    take(z);
    take(global_z);
    ui_layout(w, removed);
    // Transforms turn and scale about a node's centre, so they are composed after the layout has
    // placed the boxes.
    propagate_ui_transforms(w);
}

}  // namespace engine::ui_plugin_detail

namespace engine {

void install_node_hooks(World& w) {
    if (w.has_resource<ui_plugin_detail::NodeHooksInstalled>()) return;
    w.insert_resource(ui_plugin_detail::NodeHooksInstalled{});
    auto& hooks = w.hooks<Node>();
    // Copied into the new hook, which replaces it and calls it first. The has tests then keep a
    // Visibility or ComputedNode that was already there.
    auto previous = hooks.on_add;
    hooks.on_add = [previous](World& world, Entity e) {
        if (previous) previous(world, e);
        if (!world.has<Visibility>(e)) world.insert(e, Visibility::Inherited);
        if (!world.has<ComputedNode>(e)) world.insert(e, ComputedNode{});
    };
}

void UiPlugin::build(App& app) {
    install_node_hooks(app.world());
    app.world().init_resource<UiScale>();
    app.world().init_resource<UiStack>();
    app.world().init_resource<UiLayoutCounters>();
    app.add_systems(PreUpdate, system<&ui_plugin_detail::ui_focus_system>("ui_focus").in_set(labels::UiFocus));
    app.add_systems(PostUpdate, system<&ui_plugin_detail::ui_layout_system>("ui_layout").in_set(labels::UiLayout));
}

}  // namespace engine
