/*
 * Loads the pre-game texture set into GlueArt, turning fixed archive paths into image handles,
 * sized images, border strips and additive highlight materials. GlueArt::ensure_loaded runs the
 * sequence once, filling single entries through a Loader and composite groups through helpers that
 * use Required to give up at the first missing member. Failure travels as an empty optional, so
 * one absent texture costs its own entry or group and the load carries on. The image and overlay
 * stores are borrowed from the caller, while the handles end up in GlueArt. Two debug lines at the
 * end record which entries are present.
 */
#include "quarnel_app/screens/glue/art.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/data_names.hpp"

namespace quarnel_app::glue::art {

namespace {

const engine::log::Target kLog{"quarnel_app::glue::art"};

// Both prefixes end in the middle of a file name, so the suffix follows directly: kButton with
// "Up" names Glue-Panel-Button-Up.
constexpr std::string_view kCreate = "Interface\\Glues\\CharacterCreate\\UI-CharacterCreate-";
constexpr std::string_view kButton = "Interface\\Glues\\Common\\Glue-Panel-Button-";

// Returns an owning string because two string views cannot be concatenated in place. Passing the
// result straight on as a view is fine for the length of that call, since the temporary lives
// until the full expression ends.
std::string join(std::string_view prefix, std::string_view suffix) {
    std::string s(prefix);
    s += suffix;
    return s;
}

// The loader's services, so each entry reads as its path and kind.
struct Loader {
    // References, not copies: a Loader must not outlive the stores it was built from, which is why
    // it is made as a local inside one load call.
    quarnel_assets::WorldAssets& assets;
    engine::Assets<engine::Image>& images;
    engine::Assets<add_material::AddUiMaterial>& overlays;

    Image image(std::string_view path) const { return assets.sprite_texture(path, images); }
    Sized sized_image(std::string_view path) const { return art::sized(path, assets, images); }
    // The whole texture as a highlight.
    Overlay overlay(std::string_view path) const { return overlay(path, 0, 1, 0, 1); }
    // Takes left, right, top, bottom, the same order as add_overlay, not the u min, v min, u max,
    // v max order in which the material stores them.
    Overlay overlay(std::string_view path, float l, float r, float t, float b) const {
        return add_overlay(path, l, r, t, b, assets, images, overlays);
    }
    EdgeSet edges(std::string_view path) const { return backdrop::backdrop_edges(path, assets, images); }
};

// The required members of one group, loaded in order: once one is missing the rest are not read
// and every later one comes back empty, so the group is checked once after them.
struct Required {
    // Borrowed, so the Loader must outlive this object; the helpers build a Required as a local
    // and drop it before they return.
    const Loader& l;
    // Goes from true to false at the first miss and stays there, because the loading methods below
    // skip kept once it is false. In load_check, a missing "Down" image means "Check" is not
    // requested at all.
    bool ok = true;

    template <class T>
    T kept(T v) {
        // A plain assignment, not an and: calling kept after a miss would let a later success set
        // ok back to true and hide the gap. Callers must therefore test ok first.
        ok = v.has_value();
        return v;
    }
    Image image(std::string_view path) { return ok ? kept(l.image(path)) : Image{}; }
    Sized sized_image(std::string_view path) { return ok ? kept(l.sized_image(path)) : Sized{}; }
    Overlay overlay(std::string_view path, float left, float right, float top, float bottom) {
        return ok ? kept(l.overlay(path, left, right, top, bottom)) : Overlay{};
    }
    // A whole button counts as one member here, so a single missing part of it fails the enclosing
    // group too. The art:: qualifier is needed because the unqualified name would find this
    // one-parameter method instead of the free function.
    std::optional<ScrollBtnArt> scroll_btn(std::string_view direction) {
        return ok ? kept(art::scroll_btn(direction, l.assets, l.images, l.overlays)) : std::nullopt;
    }
};

// Without its "Up" button the group asks for neither the "Down" button nor the knob.
std::optional<ScrollArt> load_scroll(const Loader& l) {
    Required r{l};
    auto up = r.scroll_btn("Up");
    auto down = r.scroll_btn("Down");
    auto knob = r.sized_image("Interface\\Buttons\\UI-ScrollBar-Knob");
    // This test must stay ahead of the dereferences below, since reading an empty optional is
    // undefined. Returning here also drops the handles already held by the locals.
    if (!r.ok) return std::nullopt;
    // Loaded through l instead of r, so a missing track leaves an empty field and does not discard
    // the group; placed after the test, so nothing is read for a group already given up.
    auto track_top = l.sized_image(join(kCreate, "ScrollBar-Top"));
    auto trainer = l.sized_image("Interface\\ClassTrainerFrame\\UI-ClassTrainer-ScrollBar");
    return ScrollArt{std::move(*up), std::move(*down), std::move(*knob), std::move(track_top), std::move(trainer)};
}

std::optional<CheckboxArt> load_check(const Loader& l) {
    Required r{l};
    auto up = r.image("Interface\\Buttons\\UI-CheckBox-Up");
    auto down = r.image("Interface\\Buttons\\UI-CheckBox-Down");
    auto check = r.image("Interface\\Buttons\\UI-CheckBox-Check");
    if (!r.ok) return std::nullopt;
    // Optional, hence loaded outside r and moved into the result as an optional, without a
    // dereference.
    auto highlight = l.overlay("Interface\\Buttons\\UI-CheckBox-Highlight");
    return CheckboxArt{std::move(*up), std::move(*down), std::move(*check), std::move(highlight)};
}

// The three top pieces keep their pixel sizes and the three bottom ones are plain handles, so a
// user needing a bottom piece's size must get it elsewhere.
std::optional<HelpFrameArt> load_help_frame(const Loader& l) {
    constexpr std::string_view prefix = "Interface\\HelpFrame\\HelpFrame-";
    Required r{l};
    auto top_left = r.sized_image(join(prefix, "TopLeft"));
    auto top = r.sized_image(join(prefix, "Top"));
    auto top_right = r.sized_image(join(prefix, "TopRight"));
    auto bottom_left = r.image(join(prefix, "BotLeft"));
    auto bottom = r.image(join(prefix, "Bottom"));
    auto bottom_right = r.image(join(prefix, "BotRight"));
    if (!r.ok) return std::nullopt;
    return HelpFrameArt{std::move(*top_left),    std::move(*top),    std::move(*top_right),
                        std::move(*bottom_left), std::move(*bottom), std::move(*bottom_right)};
}

std::optional<CloseBtnArt> load_close(const Loader& l) {
    constexpr std::string_view prefix = "Interface\\Buttons\\UI-Panel-MinimizeButton-";
    Required r{l};
    auto up = r.image(join(prefix, "Up"));
    auto down = r.image(join(prefix, "Down"));
    if (!r.ok) return std::nullopt;
    auto highlight = l.overlay(join(prefix, "Highlight"));
    return CloseBtnArt{std::move(*up), std::move(*down), std::move(highlight)};
}

// Reduces the differing optional types to a bool, so the log prints 'true' or 'false' without
// needing a formatter for handles or art groups.
template <class T>
bool present(const std::optional<T>& v) {
    return v.has_value();
}

// The arguments match the placeholders by position alone, so a new entry has to be added at the
// same place in both the text and the list.
void log_loaded(const GlueArt& a) {
    engine::log::debug(kLog,
                       "glue art: addonlist set \u2014 helpframe {} header {} close {} droparrow {}/{} questhl {} "
                       "titlehl {} greycheck {} tipborder {} scrolltrack {} coltabs {} tabhl {} sortarrow {} "
                       "realmtabs {}/{}",
                       present(a.help_frame), present(a.dialog_header), present(a.close), present(a.drop_arrow_up),
                       present(a.drop_arrow_down), present(a.quest_hilight), present(a.title_hilight),
                       present(a.grey_check), present(a.tooltip_edges), present(a.scroll_track),
                       present(a.column_tabs), present(a.tab_hilight), present(a.sort_arrow),
                       present(a.realm_tab_active), present(a.realm_tab_inactive));
    engine::log::debug(kLog,
                       "glue art: races {} classes {} gender {} factions {} banners {} hilight {} logo {} arrows "
                       "{}/{} button {}/{}/{}/{} tower {}/{} shadow {} label {} rotate {}/{} mousehl {} borders "
                       "{}/{} bg {} scroll {} sel-hi {} dialog {}/{}/{} chatinput {}/{} publisher {} check {}",
                       present(a.races), present(a.classes), present(a.gender), present(a.factions),
                       present(a.banners), present(a.hilight), present(a.logo), present(a.arrow_left),
                       present(a.arrow_right), present(a.button_up), present(a.button_down),
                       present(a.button_disabled), present(a.button_highlight), present(a.tower_bg),
                       present(a.tower_border), present(a.icon_shadow), present(a.label_frame),
                       present(a.rotate_up), present(a.rotate_down), present(a.mouse_hilight),
                       present(a.text_panel_edges), present(a.glue_tooltip_edges), present(a.tooltip_bg),
                       present(a.scroll), present(a.select_hilight), present(a.dialog_edges),
                       present(a.dialog_bg), present(a.dialog_alert), present(a.chat_input_left),
                       present(a.chat_input_right), present(a.publisher_logo), present(a.check));
}

}  // namespace

Sized sized(std::string_view path, quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images) {
    auto handle = assets.sprite_texture(path, images);
    if (!handle) return std::nullopt;
    const engine::Image* image = images.get(*handle);
    if (!image) return std::nullopt;  // the handle goes with this scope
    // Copied by value before the handle is moved out, so the result does not depend on the image
    // pointer staying valid.
    const glm::uvec2 size = image->size();
    return SizedImage{std::move(*handle), glm::vec2(float(size.x), float(size.y))};
}

// With no texture nothing is added to the overlay store. Otherwise each call adds a new material,
// even for a path used before.
Overlay add_overlay(std::string_view path, float left, float right, float top, float bottom,
                    quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images,
                    engine::Assets<add_material::AddUiMaterial>& overlays) {
    auto texture = assets.sprite_texture(path, images);
    if (!texture) return std::nullopt;
    // Reorders the edges to the material's u min, v min, u max, v max: the button highlight's 0,
    // 0.625, 0, 0.6875 is stored as (0, 0, 0.625, 0.6875).
    return overlays.add(add_material::AddUiMaterial{glm::vec4(left, top, right, bottom), std::move(*texture)});
}

std::optional<ArrowArt> arrow(std::string_view direction, quarnel_assets::WorldAssets& assets,
                              engine::Assets<engine::Image>& images,
                              engine::Assets<add_material::AddUiMaterial>& overlays) {
    const Loader l{assets, images, overlays};
    const std::string prefix = "Interface\\Glues\\Common\\Glue-" + std::string(direction) + "Arrow-Button-";
    auto up = l.image(prefix + "Up");
    // Only the "Up" image decides whether there is an arrow; the other two may be empty in the
    // result, so users must check them.
    if (!up) return std::nullopt;
    auto down = l.image(prefix + "Down");
    auto highlight = l.overlay(prefix + "Highlight");
    return ArrowArt{std::move(*up), std::move(down), std::move(highlight)};
}

std::optional<ScrollBtnArt> scroll_btn(std::string_view direction, quarnel_assets::WorldAssets& assets,
                                       engine::Assets<engine::Image>& images,
                                       engine::Assets<add_material::AddUiMaterial>& overlays) {
    const Loader l{assets, images, overlays};
    const std::string prefix = "Interface\\Buttons\\UI-ScrollBar-Scroll" + std::string(direction) + "Button-";
    Required r{l};
    auto up = r.sized_image(prefix + "Up");
    auto down = r.image(prefix + "Down");
    auto disabled = r.image(prefix + "Disabled");
    // Shows the middle half of the texture in both directions, a quarter cut from each side. Being
    // last, it adds its material only after the three images have loaded.
    auto highlight = r.overlay(prefix + "Highlight", 0.25f, 0.75f, 0.25f, 0.75f);
    if (!r.ok) return std::nullopt;
    // Moving the image out of up leaves its size member untouched, so reading up->size afterwards
    // in the same list is sound.
    return ScrollBtnArt{std::move(up->image), std::move(*down), std::move(*disabled), std::move(*highlight), up->size};
}

// For a 256 by 128 texture, left 0.5, right 0.25, top 0 and bottom 0.5 give the minimum (64, 0)
// and the maximum (128, 64). The swap of left and right is lost, so a caller that wants the
// mirrored look has to flip the image itself.
engine::URect tc_rect(float width, float height, float left, float right, float top, float bottom) {
    return engine::URect{glm::vec2(width * std::min(left, right), height * std::min(top, bottom)),
                         glm::vec2(width * std::max(left, right), height * std::max(top, bottom))};
}

void GlueArt::ensure_loaded(quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images,
                            engine::Assets<add_material::AddUiMaterial>& overlays) {
    if (loaded) return;
    loaded = true;  // first, so a failed load is never retried
    const Loader l{assets, images, overlays};
    races = l.sized_image(join(kCreate, "Races"));
    classes = l.sized_image(join(kCreate, "Classes"));
    gender = l.sized_image(join(kCreate, "Gender"));
    factions = l.sized_image(join(kCreate, "Factions"));
    banners = l.image(join(kCreate, "Banners"));
    hilight = l.overlay("Interface\\Buttons\\ButtonHilight-Square");
    logo = l.image(quarnel_formats::data_names::glue_logo_texture());
    arrow_left = arrow("Left", assets, images, overlays);
    arrow_right = arrow("Right", assets, images, overlays);
    button_up = l.sized_image(join(kButton, "Up"));
    button_down = l.sized_image(join(kButton, "Down"));
    button_disabled = l.sized_image(join(kButton, "Disabled"));
    // Covers the top left part only: on a 128 by 64 texture that would be 80 by 44 pixels.
    button_highlight = l.overlay(join(kButton, "Highlight"), 0, 0.625f, 0, 0.6875f);
    tower_bg = l.image(join(kCreate, "Background"));
    tower_border = l.sized_image(join(kCreate, "OuterBorder"));
    icon_shadow = l.image(join(kCreate, "IconShadow"));
    // Spelled out in full because this file name lacks the "UI-" that kCreate contains.
    label_frame = l.sized_image("Interface\\Glues\\CharacterCreate\\CharacterCreate-LabelFrame");
    rotate_up = l.image("Interface\\Glues\\CharacterCreate\\UI-RotationRight-Big-Up");
    rotate_down = l.image("Interface\\Glues\\CharacterCreate\\UI-RotationRight-Big-Down");
    mouse_hilight = l.overlay("Interface\\Buttons\\UI-Common-MouseHilight");
    text_panel_edges = l.edges("Interface\\Glues\\Common\\TextPanel-Border");
    glue_tooltip_edges = l.edges("Interface\\Glues\\Common\\Glue-Tooltip-Border");
    tooltip_bg = l.image("Interface\\Tooltips\\UI-Tooltip-Background");
    scroll = load_scroll(l);
    select_hilight = l.overlay("Interface\\Glues\\CharacterSelect\\Glue-CharacterSelect-Highlight");
    dialog_edges = l.edges("Interface\\DialogFrame\\UI-DialogBox-Border");
    dialog_bg = l.image("Interface\\DialogFrame\\UI-DialogBox-Background");
    dialog_alert = l.image("Interface\\DialogFrame\\DialogAlertIcon");
    chat_input_left = l.sized_image("Interface\\ChatFrame\\UI-ChatInputBorder-Left");
    chat_input_right = l.sized_image("Interface\\ChatFrame\\UI-ChatInputBorder-Right");
    publisher_logo = l.image("Interface\\Glues\\Mainmenu\\Glues-" + quarnel_formats::data_names::stock_prefix() + "Logo");
    check = load_check(l);
    help_frame = load_help_frame(l);
    dialog_header = l.sized_image("Interface\\DialogFrame\\UI-DialogBox-Header");
    close = load_close(l);
    drop_arrow_up = l.image("Interface\\ChatFrame\\UI-ChatIcon-ScrollDown-Up");
    drop_arrow_down = l.image("Interface\\ChatFrame\\UI-ChatIcon-ScrollDown-Down");
    quest_hilight = l.overlay("Interface\\QuestFrame\\UI-QuestTitleHighlight");
    // A plain image, unlike quest_hilight above, so it does not come with the additive material.
    title_hilight = l.image("Interface\\QuestFrame\\UI-QuestLogTitleHighlight");
    grey_check = l.image("Interface\\Buttons\\UI-CheckBox-Check-Disabled");
    tooltip_edges = l.edges("Interface\\Tooltips\\UI-Tooltip-Border");
    scroll_track = l.sized_image("Interface\\PaperDollInfoFrame\\UI-Character-ScrollBar");
    column_tabs = l.sized_image("Interface\\FriendsFrame\\WhoFrame-ColumnTabs");
    tab_hilight = l.overlay("Interface\\PaperDollInfoFrame\\UI-Character-Tab-Highlight");
    sort_arrow = l.sized_image("Interface\\Buttons\\UI-SortArrow");
    realm_tab_active = l.sized_image("Interface\\PaperDollInfoFrame\\UI-Character-ActiveTab");
    realm_tab_inactive = l.sized_image("Interface\\PaperDollInfoFrame\\UI-Character-InActiveTab");
    // Has to come last, since it reads the fields as they stand and would report entries not yet
    // assigned as absent.
    log_loaded(*this);
}

}  // namespace quarnel_app::glue::art
