// Stand-in until the module is written.
#include "quarnel_app/webbridge/bridge.hpp"

#include "engine/ecs/system_param.hpp"

namespace quarnel_app::webbridge {
namespace {
void run_vm_ops_stub() {}
}  // namespace

engine::SystemConfigs make_run_vm_ops() { return engine::system<&run_vm_ops_stub>("webbridge::run_vm_ops"); }

}  // namespace quarnel_app::webbridge
