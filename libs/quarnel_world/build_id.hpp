// The build record: filled by the executable's entry point, inserted as a resource, printed by the
// start banner and by crash reports.
#pragma once

#include <optional>
#include <string>

namespace quarnel_world::build_id {

struct BuildId {
    std::string version;
    std::string describe;
    std::string commit;
    std::string short_commit;
    std::string build_date;
    std::string profile;
    std::string project_folder;
    bool extended = false;

    // The version, with "+N" when the description counts N commits past this version's tag.
    std::string release() const;
    // "release · short commit · date · profile" (or the unknown-commit form), " · extended" last.
    std::string summary() const;
};

// Start-up system: logs the summary once.
void banner(const BuildId& id);

}  // namespace quarnel_world::build_id
