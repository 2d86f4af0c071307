/*
 * Turns the verb records that bindings produce into BindingsState's lists of what is held, began
 * and fired and by how much, and answers queries by linear search through them. Synthetic presses
 * run a command through the script host, then feed the records it left to the same
 * apply_script_input. synth_held remembers which commands are down, so a press must come before
 * its release.
 */
#include "quarnel_app/game/bindings/script_input.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"

namespace quarnel_app::bindings {

namespace {

bool has(const std::vector<Input>& v, Input i) { return std::find(v.begin(), v.end(), i) != v.end(); }

}  // namespace

bool BindingsState::pressed(Input i) const { return has(inputs_held, i); }
bool BindingsState::just_pressed(Input i) const { return has(inputs_began, i); }
bool BindingsState::fired(Input i) const { return has(inputs_fired, i); }
// Adds up the entries for the input, so two of 1.0 give 2.0; with no entry the result is 0.
float BindingsState::amount(Input i) const {
    float sum = 0;
    for (const auto& [input, a] : amounts)
        if (input == i) sum += a;
    return sum;
}
bool BindingsState::steering() const { return pressed(Input::TurnOrAction) && pressed(Input::CameraOrSelectOrMove); }
// True when either button begins while both are held, whichever came first.
bool BindingsState::steering_began() const {
    return steering() && (just_pressed(Input::TurnOrAction) || just_pressed(Input::CameraOrSelectOrMove));
}
bool BindingsState::synth_latched(std::string_view command) const {
    return std::find(synth_held.begin(), synth_held.end(), command) != synth_held.end();
}

void apply_script_input(BindingsState& s, const std::vector<VerbRecord>& records) {
    for (const VerbRecord& r : records) {
        if (r.tag <= 6) {
            // Tags 0 to 6 land on codes 8 to 14: tag 0 is Jump (8), tag 6 is CameraZoomOut (14).
            const Input input = Input(8 + r.tag);
            s.inputs_fired.push_back(input);
            s.inputs_began.push_back(input);
            s.amounts.emplace_back(input, r.tag >= 5 ? std::bit_cast<float>(r.payload) : 1.0f);
        } else if (r.tag == 7 || r.tag == 8) {
            if (r.payload > 7) continue;  // only the held inputs have codes 0–7
            const Input input = Input(r.payload);
            if (r.tag == 7) {
                // A repeated begin is ignored, so one end record is enough to release the input.
                if (!has(s.inputs_held, input)) {
                    s.inputs_began.push_back(input);
                    s.inputs_held.push_back(input);
                }
            } else {
                // inputs_began is left alone, so a begin and end in one batch still read as just
                // pressed.
                std::erase(s.inputs_held, input);
            }
        }
    }
}

// Returns false only when the host ran the command and answered false. An error is logged and the
// command is latched all the same.
bool synth_press(BindingsState& s, UiScript& host, const std::string& command, float scale) {
    if (s.synth_latched(command)) return true;
    auto r = host.execute_binding(command, true);
    if (!r) {
        engine::log::warn("bindings({}): {}", command, r.error());
    } else if (!*r) {
        return false;
    }
    // Scaling starts at the old size, so amounts from earlier presses keep their values.
    const size_t before = s.amounts.size();
    apply_script_input(s, host.take_binding_input());
    for (size_t i = before; i < s.amounts.size(); ++i) s.amounts[i].second *= scale;
    s.synth_held.push_back(command);
    return true;
}

void synth_release(BindingsState& s, UiScript& host, const std::string& command) {
    auto it = std::find(s.synth_held.begin(), s.synth_held.end(), command);
    if (it == s.synth_held.end()) return;
    s.synth_held.erase(it);
    run_half(host, command, false);
    apply_script_input(s, host.take_binding_input());
}

// Passes a copy of the name, because synth_release erases the string it would otherwise refer to.
void synth_release_all(BindingsState& s, UiScript& host) {
    while (!s.synth_held.empty()) synth_release(s, host, std::string(s.synth_held.back()));
}

}  // namespace quarnel_app::bindings
