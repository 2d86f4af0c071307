// Stand-in until the module is written.
#include "quarnel_app/webbridge/bridge.hpp"

#include "engine/ecs/system_param.hpp"

namespace quarnel_app::webbridge {
namespace {
// Takes no parameters and has an empty body, so running it under its label changes nothing in the
// world.
void apply_synth_input_stub() {}
void release_synth_input_stub() {}
}  // namespace

// Binds the label to the empty function above.
engine::SystemConfigs make_apply_synth_input() { return engine::system<&apply_synth_input_stub>("webbridge::apply_synth_input"); }
engine::SystemConfigs make_release_synth_input() { return engine::system<&release_synth_input_stub>("webbridge::release_synth_input"); }

}  // namespace quarnel_app::webbridge
