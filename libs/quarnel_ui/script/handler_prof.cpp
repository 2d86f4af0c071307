#include "quarnel_ui/script/handler_prof.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_ui::script::handler_prof {
std::atomic<bool> ARMED{false};
std::optional<float> env_period() { return std::nullopt; }
Step install(lua_State*) { return {}; }
HandlerProf* record(lua_State*) { return nullptr; }
Fire Fire::open(lua_State*, ids::ScriptId, std::string_view) { return {}; }
void Fire::close() {}
void account(HandlerProf&, ids::ScriptId, std::string_view, uint64_t) {}
void sort_rows(std::vector<HandlerRow>&) {}
std::string format_report(std::span<const HandlerRow>, float, uint32_t, uint32_t) { return {}; }
void print_report(std::span<const HandlerRow>, float, uint32_t, uint32_t, std::FILE*) {}
void step_window(UiScript&, float, std::FILE*) {}
}  // namespace quarnel_ui::script::handler_prof

namespace quarnel_ui::script {
void UiScript::profile_handlers(bool, float) {}
std::vector<handler_prof::HandlerRow> UiScript::handler_profile() const { return {}; }
uint32_t UiScript::handler_profile_frames() const { return 0; }
std::string UiScript::handler_label(uint32_t, std::string_view) const { return {}; }
}  // namespace quarnel_ui::script
