// Stand-in until the module is written.
#include "quarnel_app/skarrow/update/check.hpp"

#include "engine/ecs/system_param.hpp"

namespace quarnel_app::skarrow::update {

void startup(const quarnel_world::build_id::BuildId&, engine::World&) {}
// The answer is Off whatever the arguments, and no tool is run or path touched.
Progress check(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view, const Path&,
               const PublicKey&, const Tools&) {
    return Off{};
}
// Fails with the channel error on each call, so a caller must not expect a file at the path.
std::expected<void, FetchError> fetch(std::string_view, const Path&, uint64_t, const Tools&) {
    return std::unexpected(FetchError::channel());
}
// No artifact passes here, even with matching bytes.
bool intact(std::span<const uint8_t>, const Artifact&) { return false; }
void poll_line(engine::Option<engine::ResMut<UpdateLine>>) {}

}  // namespace quarnel_app::skarrow::update
