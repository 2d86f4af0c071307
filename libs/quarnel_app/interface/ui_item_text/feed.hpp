// The text reader as the interface sees it. The feed tells the interface, once per interpreter, that
// a reader opened ("ITEM_TEXT_BEGIN", with its title and page material) and then its content
// ("ITEM_TEXT_READY", the current page or the letter with its author), asking the server once for
// whatever record, page, letter text or name is missing and waiting for it; it also reports a close
// a second click asked for. The drain takes the interface's page turns and its close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::entities {
struct PageMaterials;
}
namespace quarnel_app::go_templates {
struct GameObjectTemplates;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::query_cache {
struct PageTexts;
}
namespace quarnel_app::ui_mail {
struct MailOpen;
}
namespace quarnel_app::world_state {
struct WorldStates;
}

namespace quarnel_app::ui_item_text {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// What the reader shows above its pages: the source's name, its first page (0: none) and the name
// of its page material.
struct Heading {
    std::string title;
    uint32_t first_page = 0;
    std::optional<std::string> material;
    bool operator==(const Heading&) const = default;
};

// Where the heading of a source is read.
struct HeadingSources {
    const go_templates::GameObjectTemplates* templates = nullptr;
    const entities::PageMaterials* materials = nullptr;
    const items::Items* items = nullptr;
    // The source's update fields; none while the object is not known.
    const ::quarnel_app::net::ObjectFields* fields = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
};

// The heading of `source`, or none while a record it needs has not arrived (asked for once). A world
// object (a GUID that carries a game-object template) is read from its template; an item from its
// item record. A record the server does not know reads as a nameless source without pages.
[[nodiscard]] std::optional<Heading> heading_of(uint64_t source, const HeadingSources& from);

struct ItemTextSources {
    engine::Option<engine::Res<ui_mail::MailOpen>> mail;
    engine::Res<query_cache::PageTexts> pages;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates;
    engine::Option<engine::Res<entities::PageMaterials>> materials;
    engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                  engine::With<::quarnel_app::net::SelfPlayer>>
        self;
    engine::Option<engine::Res<world_state::WorldStates>> states;
    using bundle = engine::Bundle<decltype(mail), decltype(pages), decltype(index), decltype(stores), decltype(items),
                                  decltype(names), decltype(templates), decltype(materials), decltype(self),
                                  decltype(states)>;
};

// UiFeed, each frame while the interface exists.
void feed_item_text(ScriptHost vm, engine::ResMut<ItemTextOpen> open, ItemTextSources sources, Commands commands);
// After UiInput, each frame while the interface exists.
void drain_item_text(ScriptHost vm, engine::ResMut<ItemTextOpen> open, engine::Res<query_cache::PageTexts> pages);

}  // namespace quarnel_app::ui_item_text
