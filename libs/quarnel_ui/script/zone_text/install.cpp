// The zone-text functions answer from the stored ZoneTexts and take no arguments. The area feed
// fires the zone events itself after it stores the texts, so nothing here fires one.
#include "quarnel_ui/script/zone_text/zone_text.hpp"

#include <lua.hpp>

#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {
namespace zone_text {

namespace zone_text_detail {

// The one body of the four text getters, given the field it reads.
template <std::string ZoneTexts::*Field>
int get_text(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const std::string& text = (*model->zone_texts).*Field;
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// The PvP type and the owning faction (nil when absent), then 1 when the zone flag is on.
int get_zone_pvp_info(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const ZoneTexts& texts = model->zone_texts;
    char_stats::args::push_optional_text(L, texts.pvp_type);
    char_stats::args::push_optional_text(L, texts.faction);
    char_stats::args::push_flag(L, texts.free_for_all);
    return 3;
}

}  // namespace zone_text_detail

Step install(lua_State* L) {
    using namespace zone_text_detail;
    static constexpr GlobalFunction functions[] = {
        {"GetZoneText", &get_text<&ZoneTexts::zone>},
        {"GetRealZoneText", &get_text<&ZoneTexts::real_zone>},
        {"GetSubZoneText", &get_text<&ZoneTexts::subzone>},
        {"GetMinimapZoneText", &get_text<&ZoneTexts::minimap_zone>},
        {"GetZonePVPInfo", &get_zone_pvp_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace zone_text

void UiScript::set_zone_texts(zone_text::ZoneTexts texts) { model_mut()->zone_texts = std::move(texts); }

}  // namespace quarnel_ui::script
