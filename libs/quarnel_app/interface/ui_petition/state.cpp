/*
 * Keeps the registrar window and the shown charter in step with the server's messages. show()
 * replaces the whole view and append_signer() extends it, while shown() depends only on whether a
 * signer list is present. Records are kept apart from the view under their petition id, so one may
 * arrive after its charter is shown and stays usable once the charter is closed. The window and
 * the bag tooltips ask for records through the same cache.
 */
#include "quarnel_app/interface/ui_petition/state.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"

namespace quarnel_app::ui_petition {

namespace {

constexpr engine::log::Target kLog{"quarnel_app::ui_petition"};
constexpr uint32_t kRegistrarFlags = kPetitionerFlag | kTabardDesignerFlag;

}  // namespace

bool GuildRegistrarState::open(const PetitionShowList& list, bool npc_known, uint32_t npc_flags) {
    // Both bits have to be present: the mask is 0x200 | 0x400 = 0x600, so an NPC with only 0x200
    // is refused.
    if (!npc_known || (npc_flags & kRegistrarFlags) != kRegistrarFlags) {
        engine::log::debug(kLog, "ui_petition: showlist from {:#x} without both registrar npc flags — dropped",
                           list.vendor);
        return false;
    }
    // Only the first entry counts, and only while it is offered (bit 0 of its fifth word).
    if (list.entries.empty() || (list.entries.front().extra & 1u) == 0) {
        engine::log::debug(kLog, "ui_petition: showlist entry[0] not flagged visible — dropped");
        return false;
    }
    window = RegistrarWindow{list.vendor, list.entries.front().cost};
    return true;
}

const Record* PetitionState::shown_record() const { return shown() ? records.cache.get(petition_id) : nullptr; }

void PetitionState::apply_record(Record answer) {
    ++records_revision;
    // Read before the call below, which moves the answer away.
    const uint32_t id = answer.petition;
    records.cache.insert(id, std::move(answer));
}

void PetitionState::show(const PetitionShowSignatures& message, ::quarnel_app::net::NetCommands* commands) {
    std::vector<uint64_t> names;
    names.reserve(message.signatures.size());
    for (const auto& signature : message.signatures) names.push_back(signature.signer);
    // An empty list still counts as shown, so a charter nobody has signed yet is displayed.
    signers = std::move(names);
    petition = message.item;
    owner = message.owner;
    petition_id = message.petition;
    // Uses the petition id and item GUID set just above, so it has to follow them.
    request_record(commands);
}

void PetitionState::request_record(::quarnel_app::net::NetCommands* commands) const {
    (void)records.request_record(petition_id, petition, commands);
}

std::optional<std::string> PetitionState::append_signer(uint64_t charter, uint64_t signer,
                                                        const names::NameCache& names,
                                                        ::quarnel_app::net::NetCommands* commands) {
    if (!signers || charter != petition) return std::nullopt;
    // A repeated signer is not added twice, but his name is still looked up and returned.
    if (std::ranges::find(*signers, signer) == signers->end()) signers->push_back(signer);
    return names.resolve(signer, commands);
}

void PetitionState::clear_session() {
    close();
    sign_sent = false;
    messages.clear();
}

std::optional<quarnel_ui::script::container::PetitionSlotView> PetitionState::tooltip_view(
    uint32_t id, uint64_t item, const names::NameCache* names, ::quarnel_app::net::NetCommands* commands) const {
    if (id == 0) return std::nullopt;
    const Record* record = records.request_record(id, item, commands);
    if (!record) return std::nullopt;
    quarnel_ui::script::container::PetitionSlotView view;
    view.guild = is_charter(*record);
    view.title = record->guild_name;
    // The view is returned whether or not the owner's name is known yet.
    if (names) view.creator = names->resolve(record->owner, commands);
    return view;
}

}  // namespace quarnel_app::ui_petition
