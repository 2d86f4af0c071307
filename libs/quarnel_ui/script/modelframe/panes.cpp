// The model-pane exchange: facts by model key, the wanted list, seeding on arrival, the visible
// panes and the lookups by global name, with the host's entry points over them.
#include "quarnel_ui/script/modelframe/panes.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

namespace model {

// Answers from the stored facts when it can; otherwise it queues the model key once for the host
// and gives null. An entry that exists but holds null counts as unknown, so its key is queued too.
std::shared_ptr<const widget::kinds::ModelFileFacts> Model::model_facts_for(std::string_view path) {
    std::string key = widget::kinds::model_key(path);
    if (const auto found = model_facts.find(key); found != model_facts.end() && found->second) return found->second;
    // Keeps the list free of duplicates: several frames asking for one model before the host
    // collects the list leave a single entry.
    if (std::find(model_facts_wanted.begin(), model_facts_wanted.end(), key) == model_facts_wanted.end())
        model_facts_wanted.push_back(std::move(key));
    return nullptr;
}

}  // namespace model

namespace modelframe {

using widget::FrameHandle;

// The exchange leaves an empty list behind, so a key is handed over once per request. It comes
// back only when model_facts_for is asked again while the facts are still unknown.
std::vector<std::string> take_model_facts_wanted(model::Model& model) { return std::exchange(model.model_facts_wanted, {}); }

void set_model_facts(model::Model& model, std::string_view file, widget::kinds::ModelFileFacts facts) {
    const std::string key = widget::kinds::model_key(file);
    auto shared = std::make_shared<const widget::kinds::ModelFileFacts>(std::move(facts));
    // Newer facts replace older ones under the same key. Shared pointers handed out earlier keep
    // the old object alive, so their holders are not left dangling.
    model.model_facts.insert_or_assign(key, shared);
    std::erase(model.model_facts_wanted, key);

    // The handles are collected first and the frames changed afterwards, so the arena is not being
    // walked while seeding and layout work on it.
    std::vector<FrameHandle> showing;
    for (const auto& [handle, frame] : model.arena.iter_frames()) {
        const auto* state = std::get_if<widget::kinds::ModelState>(&frame.state);
        // Keys are compared rather than paths, so differing spellings that reduce to the same key
        // are all seeded.
        if (state && state->file && widget::kinds::model_key(*state->file) == key) showing.push_back(handle);
    }
    for (const FrameHandle handle : showing) {
        if (widget::Frame* frame = model.arena.frame_mut(handle)) {
            if (auto* state = std::get_if<widget::kinds::ModelState>(&frame->state)) state->seed_from_facts(*shared);
        }
        // Comes after seeding, so the rectangle is worked out with the new facts already in the
        // state.
        model.apply_implicit_rect(handle);
    }
}

// Unlike model_facts_for, a miss here leaves the wanted list alone, which lets it work on a const
// model.
std::shared_ptr<const widget::kinds::ModelFileFacts> known_model_facts(const model::Model& model, std::string_view file) {
    const auto found = model.model_facts.find(widget::kinds::model_key(file));
    return found == model.model_facts.end() ? nullptr : found->second;
}

bool has_model_facts(const model::Model& model, std::string_view file) {
    return model.model_facts.contains(widget::kinds::model_key(file));
}

std::vector<ModelPaneFrame> visible_model_panes(const model::Model& model) {
    std::vector<ModelPaneFrame> panes;
    // Only frames on the ticking list are considered, and its order is the order of the result.
    for (const FrameHandle handle : model.arena.ticking) {
        const widget::Frame* frame = model.arena.frame(handle);
        if (frame == nullptr || !frame->visible) continue;
        const auto* state = std::get_if<widget::kinds::ModelState>(&frame->state);
        if (state == nullptr || !state->file || state->camera_pending) continue;
        const auto facts = known_model_facts(model, *state->file);
        if (!facts) continue;
        ModelPaneFrame pane{handle, state->now, std::nullopt};
        // The two halves swap places here: the state gives (sequence id, time), while the pane
        // holds (time, sequence id). A head of (4, 250) is stored as (250, 4).
        if (const auto head = state->play_head(*facts))
            pane.play_head = std::pair{static_cast<uint32_t>(head->second), head->first};
        panes.push_back(pane);
    }
    return panes;
}

namespace {

// A frame of another kind with the same name is passed over and the search goes on. The pointer
// leads into the arena, so it must not be kept beyond the caller's hold on the model.
const widget::kinds::ModelState* panes_state_named(const model::Model& model, std::string_view name) {
    for (const auto& [handle, frame] : model.arena.iter_frames()) {
        const auto* state = std::get_if<widget::kinds::ModelState>(&frame.state);
        if (state && frame.name && *frame.name == name) return state;
    }
    return nullptr;
}

}  // namespace

std::optional<widget::kinds::ModelState> model_pane(const model::Model& model, std::string_view name) {
    const auto* state = panes_state_named(model, name);
    return state ? std::optional(*state) : std::nullopt;
}

// An unknown name gives 0, the same as a frame whose facing is 0.
float model_pane_facing(const model::Model& model, std::string_view name) {
    const auto* state = panes_state_named(model, name);
    return state ? state->facing : 0.0f;
}

}  // namespace modelframe

std::vector<std::string> UiScript::model_facts_wanted() {
    return modelframe::take_model_facts_wanted(*model_mut());
}

void UiScript::set_model_facts(std::string_view file, widget::kinds::ModelFileFacts facts) {
    modelframe::set_model_facts(*model_mut(), file, std::move(facts));
}

bool UiScript::has_model_facts(std::string_view file) const {
    return modelframe::has_model_facts(*model::host_borrow(lua()), file);
}

std::vector<modelframe::ModelPaneFrame> UiScript::visible_model_panes() const {
    return modelframe::visible_model_panes(*model::host_borrow(lua()));
}

// The borrow lasts until the end of the return expression. The state is copied out, so the caller
// may keep it after the model is released.
std::optional<widget::kinds::ModelState> UiScript::model_pane(std::string_view name) const {
    return modelframe::model_pane(*model::host_borrow(lua()), name);
}

float UiScript::model_pane_facing(std::string_view name) const {
    return modelframe::model_pane_facing(*model::host_borrow(lua()), name);
}

}  // namespace quarnel_ui::script
