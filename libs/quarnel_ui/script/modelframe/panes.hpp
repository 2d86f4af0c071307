// The exchange with the model-pane renderer: the facts it measured per model file, the files whose
// facts are still wanted, the seeding of model frames when facts arrive, the visible panes of each
// frame and the lookups of a model frame by global name. No Lua runs here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::modelframe {

// One shown model frame whose facts are known, as the renderer poses it.
struct ModelPaneFrame {
    widget::FrameHandle handle{};
    int64_t clock = 0;  // the frame's model clock (ms)
    // (time within the sequence in ms, sequence id); none when no sequence is to be posed.
    std::optional<std::pair<uint32_t, uint32_t>> play_head{};
    bool operator==(const ModelPaneFrame&) const = default;
};

// The wanted list, moved out.
std::vector<std::string> take_model_facts_wanted(model::Model& model);
// Stores the facts under the file's model key, drops the key from the wanted list, seeds every
// live model frame showing a file of that key and gives it its implicit rectangle again.
void set_model_facts(model::Model& model, std::string_view file, widget::kinds::ModelFileFacts facts);
bool has_model_facts(const model::Model& model, std::string_view file);
// The facts of the file's key without asking for them.
std::shared_ptr<const widget::kinds::ModelFileFacts> known_model_facts(const model::Model& model,
                                                                       std::string_view file);
// The live, shown model frames with a file whose facts are known and no camera pending, in the
// order of the arena's ticking list.
std::vector<ModelPaneFrame> visible_model_panes(const model::Model& model);
// The model state of the first live model frame (in slot order) of exactly that global name.
std::optional<widget::kinds::ModelState> model_pane(const model::Model& model, std::string_view name);
float model_pane_facing(const model::Model& model, std::string_view name);

}  // namespace quarnel_ui::script::modelframe
