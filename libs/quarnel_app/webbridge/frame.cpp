// Stand-in until the module is written.
#include "quarnel_app/webbridge/bridge.hpp"

#include "engine/ecs/system_param.hpp"

namespace quarnel_app::webbridge {
namespace {
void publish_frame_stub() {}
}  // namespace

engine::SystemConfigs make_publish_frame() { return engine::system<&publish_frame_stub>("webbridge::publish_frame"); }

}  // namespace quarnel_app::webbridge
