// Keeps the character-select screen in step with the roster: the rows' texts and visibility, the
// selected name, the realm banner, the locked row highlight, the buttons that need a character,
// the Create New Character button, and the preview's subject, backdrop and turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::glue_strings {
struct GlueStrings;
}
namespace quarnel_app::net {
struct NetStatus;
}
namespace quarnel_app::portrait::glue_booth {
struct GluePreview;
struct SelectLook;
}  // namespace quarnel_app::portrait::glue_booth

namespace quarnel_app::char_select::refresh {

// At most this many characters per realm; the Create New Character button goes at this count.
inline constexpr size_t kMaxCharacters = 10;

// The class's name by class id, "?" for an id no class has.
[[nodiscard]] std::string_view class_name(uint8_t class_id);
// The level line of a listed character: the first "%d" takes the level, then the first "%s" the
// class name; a ghost uses the ghost template.
[[nodiscard]] std::string level_line(const glue_strings::GlueStrings* strings, const Character& c);
// The realm line: the name, on a second line "(Server down)" when the world is gone and no login
// is pending, then the realm type's suffix; no trailing white space.
[[nodiscard]] std::string banner_text(const glue_strings::GlueStrings* strings, const Roster& roster, bool server_down);
// The preview's look of a listed character.
[[nodiscard]] portrait::glue_booth::SelectLook select_look(const Character& c);

using RowButtons = engine::Query<const screen::SelectAction&, engine::Mut<engine::Visibility>,
                                 engine::With<engine::Button>, engine::Without<glue::widgets::Hilight>>;
using RowTexts = engine::Query<const screen::RowText&, engine::Mut<engine::Text>, engine::Without<screen::SelectedName>,
                               engine::Without<screen::RealmBanner>>;
using NameTexts = engine::Query<engine::Mut<engine::Text>, engine::With<screen::SelectedName>,
                                engine::Without<screen::RowText>, engine::Without<screen::RealmBanner>>;
using BannerTexts = engine::Query<engine::Mut<engine::Text>, engine::With<screen::RealmBanner>,
                                  engine::Without<screen::RowText>, engine::Without<screen::SelectedName>>;
using FreshActions = engine::Query<engine::Entity, engine::With<screen::SelectAction>,
                                   engine::Or<engine::Added<screen::SelectAction>, engine::Changed<screen::SelectAction>>>;

// The texts the screen shows of the roster.
struct ListTexts {
    RowTexts rows;
    NameTexts names;
    BannerTexts banners;
    using bundle = engine::Bundle<RowTexts, NameTexts, BannerTexts>;
};
// What the texts are made from besides the roster.
struct ListSources {
    engine::Option<engine::Res<area::AreaTableRes>> areas;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Option<engine::Res<net::NetStatus>> status;
    using bundle = engine::Bundle<engine::Option<engine::Res<area::AreaTableRes>>,
                                  engine::Option<engine::Res<glue_strings::GlueStrings>>,
                                  engine::Option<engine::Res<net::NetStatus>>>;
};

// On frames where the roster, the network status or the screen's buttons changed: shows the rows
// the list fills, writes their texts, the selected name and the realm banner (only on a difference).
void refresh_list(engine::Res<Roster> roster, ListSources sources, FreshActions fresh, RowButtons rows, ListTexts texts);

using ActionButtons = engine::Query<const screen::SelectAction&, engine::Opt<engine::Mut<glue::widgets::GlueDisabled>>,
                                    engine::Opt<engine::Mut<glue::widgets::LockHighlight>>>;
using CreateButtons = engine::Query<const screen::SelectAction&, engine::Mut<engine::Visibility>,
                                    engine::With<glue::widgets::GlueBtn>, engine::Without<glue::widgets::Hilight>>;

// Locks the selected row's highlight, greys out Enter World and Delete Character on an empty list,
// and hides Create New Character without a realm or at the character limit.
void refresh_banner_and_buttons(engine::Res<Roster> roster, ActionButtons buttons, CreateButtons creates);

// The roster revision the preview last followed.
struct PreviewMemo {
    std::optional<uint64_t> seen_revision;
};
// Shows the selected character in front of its race's backdrop (race 2 with no selection) and turns
// the model to face front whenever the selection is assigned anew; writes only on a difference.
void feed_glue_preview(engine::Local<PreviewMemo> memo, engine::Res<Roster> roster,
                       engine::ResMut<portrait::glue_booth::GluePreview> preview);

}  // namespace quarnel_app::char_select::refresh
