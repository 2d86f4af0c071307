// The per-object visibility trace: while QUARNEL_VIS_TRACE names part of a model path, every world
// object whose path contains it is printed at most four times a second with what decided its
// drawing (its own and inherited visibility, the per-view result, where it is and how deep it lies
// in front of the camera). A trouble-shooting aid for "why is this prop not drawn".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
class App;
}  // namespace engine

namespace quarnel_world::model_mat {

struct VisTrace {
    std::string search;  // ASCII letters lowered
    float next = 0;      // frame seconds of the next trace

    // An unset or empty value gives none; read once when the plug-in is built.
    static std::optional<VisTrace> from_value(std::optional<std::string_view> value);
    static std::optional<VisTrace> from_env();
};

// The lines of one due trace (none before `next`), each without its line break; advances `next`.
std::vector<std::string> vis_trace_lines(engine::World& w, VisTrace& trace);
// Prints the due lines to standard output.
void trace_model_visibility(engine::World& w);

// Inserts VisTrace and adds the trace after the visibility pass when the variable is set.
void add_vis_trace(engine::App& app);

}  // namespace quarnel_world::model_mat
