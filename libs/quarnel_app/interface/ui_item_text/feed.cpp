/*
 * Drives the text reader from the open reader's state to the interface and back. The feed runs
 * each frame and works in stages: it finds the heading, announces the reader, then gathers the
 * page or letter, and returns at the first part that has not arrived, to try again next frame. The
 * drain changes the chain of pages or closes the reader, and clears the ready mark so that the
 * feed shows the new page. Both share ItemTextOpen, whose told record remembers what the
 * interpreter has heard.
 */
#include "quarnel_app/interface/ui_item_text/feed.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/item_text/state.hpp"

namespace quarnel_app::ui_item_text {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::item_text::ItemTextState;

// Handing out the pointer does not mark NetCommands as changed; it is null when the resource is
// absent.
qnet::NetCommands* sender_of(Commands& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

// Goes from GUID to entity to object store, and gives null as soon as one step finds nothing. The
// pointer refers into the store, so it is for use within the frame.
const qnet::ObjectFields* fields_of(uint64_t guid, ItemTextSources& from) {
    const auto entity = from.index ? (*from.index)->find(guid) : std::nullopt;
    const auto store = entity ? from.stores.get(*entity) : std::nullopt;
    return store ? &std::get<0>(*store).fields : nullptr;
}

std::optional<std::string> material_name(const entities::PageMaterials* materials, uint32_t id) {
    const std::string* name = materials ? materials->catalog.name(id) : nullptr;
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

// The reader's content, ready to be shown, or none while a part of it has not arrived.
struct Content {
    std::string text;
    std::optional<std::string> creator;
    // Counted from 1.
    uint32_t page = 1;
    bool has_next_page = false;
};

// The chain holds the ids of the pages walked so far, the shown one last, so its length is the
// page number: a chain of 10, 11, 12 shows page 12 as number 3. An empty chain starts with the
// heading's first page.
std::optional<Content> page_content(ItemTextOpen& open, const Heading& heading, ItemTextSources& from,
                                    qnet::NetCommands* commands) {
    if (open.page_chain.empty()) open.page_chain.push_back(heading.first_page);
    const auto* page = from.pages->get_or_ask(open.page_chain.back(), open.source, commands);
    if (!page) return std::nullopt;
    return Content{page->text, std::nullopt, uint32_t(open.page_chain.size()), page->next != 0};
}

std::optional<Content> letter_content(const ItemTextOpen& open, const qnet::ObjectFields& fields,
                                      ItemTextSources& from, qnet::NetCommands* commands) {
    Content out;
    if (const std::optional<uint64_t> author = fields.item_creator()) {
        // A letter with a creator waits until the name is resolved; one without a creator goes on
        // and is shown with no author.
        out.creator = from.names ? (*from.names)->resolve(*author, commands) : std::nullopt;
        if (!out.creator) return std::nullopt;
    }
    const std::string* text = from.mail ? (*from.mail)->texts.feed_item_text(open.text_id, commands) : nullptr;
    if (!text) return std::nullopt;
    out.text = *text;
    return out;
}

std::string substituted(const std::string& text, ItemTextSources& from, qnet::NetCommands* commands) {
    const std::optional<npc_text::TextSubject> player =
        from.names ? npc_text::player_identity(from.self, **from.names, commands) : std::nullopt;
    // The empty set stands in when the world states are absent. It is a named local because
    // `states` may refer to it until the substitution is done.
    const world_state::WorldStates no_states{};
    const world_state::WorldStates& states = from.states ? **from.states : no_states;
    return npc_text::substitute_checked(text, states, player ? &*player : nullptr).text;
}

// The text is cleared before the event, so a script that handles the event no longer finds the old
// text.
void report_close(UiScript& vm) {
    vm.set_item_text(std::nullopt);
    vm.fire_event("ITEM_TEXT_CLOSED", {});
}

}  // namespace

// There are three outcomes: none means wait and ask again next frame, an empty Heading means the
// server answered that it has no such record, and a filled one is ready. Keeping the first two
// apart lets the feed close an unknown source instead of waiting on it for good.
std::optional<Heading> heading_of(uint64_t source, const HeadingSources& from) {
    if (go_templates::template_entry(source)) {
        // A world object's entry is a game-object entry, never an item's: its heading waits for its
        // template rather than reading some item record of the same number.
        if (!from.templates) return std::nullopt;
        const go_templates::GoTemplate* templ = from.templates->request(source, from.commands);
        if (!templ) {
            const auto entry = go_templates::template_entry(source);
            if (from.templates->cache.answered_negative(*entry)) return Heading{};
            return std::nullopt;
        }
        Heading out{templ->name, 0, std::nullopt};
        if (templ->text_page) {
            out.first_page = templ->text_page->page;
            out.material = material_name(from.materials, templ->text_page->material);
        }
        return out;
    }
    // Without the source's fields there is no entry to look up, so an item's heading waits until
    // the object is known.
    const std::optional<uint32_t> entry = from.fields ? from.fields->object_entry() : std::nullopt;
    if (!entry || !from.items) return std::nullopt;
    const items::ItemInfo* info = from.items->template_of(*entry, source, from.commands);
    if (!info) {
        if (from.items->template_answered_unknown(*entry)) return Heading{};
        return std::nullopt;
    }
    return Heading{info->name, info->page_text, material_name(from.materials, info->page_material)};
}

void feed_item_text(ScriptHost vm, engine::ResMut<ItemTextOpen> open_res, ItemTextSources sources, Commands commands) {
    if (!vm) return;
    UiScript& ui = **vm;
    // This runs every frame, so plain reads bypass change detection; the places that alter the
    // reader go through edit().
    ItemTextOpen& open = open_res.bypass_change_detection();
    // 1. A close a second click asked for.
    if (open.close_pending) {
        open_res.edit().close_pending = false;
        report_close(ui);
    }
    // 2. Nothing open, or everything told.
    if (!open.is_open()) return;
    // What was told belongs to one interpreter, so a fresh one hears of the open reader again from
    // the beginning.
    ItemTextTold& told = open.told.get_reset(ui).value;
    if (told.ready) return;
    // 3. Title, first page and material.
    qnet::NetCommands* sender = sender_of(commands);
    const qnet::ObjectFields* fields = fields_of(open.source, sources);
    const HeadingSources from{sources.templates ? &**sources.templates : nullptr,
                              sources.materials ? &**sources.materials : nullptr,
                              sources.items ? &**sources.items : nullptr, fields, sender};
    const std::optional<Heading> heading = heading_of(open.source, from);
    if (!heading) return;
    // 4. A book without a page closes silently.
    if (open.mode == ReaderMode::Pages && heading->first_page == 0) {
        // This stands before step 5, so a source with first page 0 fires no begin event, and there
        // is no close to report.
        engine::log::debug("item text: {:#x} has no page to read — closing", open.source);
        open_res.edit().close();
        return;
    }
    // 5. The reader opens with its title before its content is known.
    if (!told.begun) {
        ui.set_item_text(ItemTextState{heading->title, "", std::nullopt, heading->material, 1, false});
        ui.fire_event("ITEM_TEXT_BEGIN", {});
        // Set at once, so the begin event is not repeated on each frame spent waiting for the
        // content.
        told.begun = true;
    }
    // 6. The current page, or the letter with its author.
    std::optional<Content> content;
    if (open.mode == ReaderMode::Pages) {
        content = page_content(open_res.edit(), *heading, sources, sender);
    } else if (fields) {
        // While the letter's object is unknown, the content stays empty and the feed waits.
        content = letter_content(open, *fields, sources, sender);
    }
    if (!content) return;
    // 7. Shown with the player's tokens filled in.
    ui.set_item_text(ItemTextState{heading->title, substituted(content->text, sources, sender),
                                   std::move(content->creator), heading->material, content->page,
                                   content->has_next_page});
    ui.fire_event("ITEM_TEXT_READY", {});
    told.ready = true;
}

void drain_item_text(ScriptHost vm, engine::ResMut<ItemTextOpen> open_res, engine::Res<query_cache::PageTexts> pages) {
    if (!vm) return;
    UiScript& ui = **vm;
    // Turns and close are both taken before either is acted on, so neither is left over for a
    // later frame.
    const std::vector<int32_t> turns = ui.take_item_text_page_turns();
    const bool close = ui.take_item_text_close();
    for (const int32_t turn : turns) {
        const ItemTextOpen& open = open_res.get();
        if (open.mode != ReaderMode::Pages || open.page_chain.empty()) continue;
        // A turn below 1 goes back by dropping the last id of the chain; the first page stays.
        // Clearing `ready` but not `begun` makes the feed send the content again without a second
        // begin event.
        if (turn < 1) {
            if (open.page_chain.size() < 2) continue;
            ItemTextOpen& edit = open_res.edit();
            edit.page_chain.pop_back();
            edit.told.get_reset(ui).value.ready = false;
            continue;
        }
        // Going forward needs the shown page in the cache, since that page names the next one.
        // With a chain of 5 whose next is 6, one turn gives 5, 6; a second turn in the same batch
        // is dropped if page 6 has not arrived yet.
        const auto* page = pages->cache.get(open.page_chain.back());
        if (!page || page->next == 0) continue;
        ItemTextOpen& edit = open_res.edit();
        edit.page_chain.push_back(page->next);
        edit.told.get_reset(ui).value.ready = false;
    }
    // The open check keeps a close request for an already closed reader from firing another close
    // event.
    if (close && open_res.get().is_open()) {
        open_res.edit().close();
        report_close(ui);
    }
}

}  // namespace quarnel_app::ui_item_text
