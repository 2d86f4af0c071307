// The build record: filled by the executable's entry point, inserted as a resource, printed by the
// start banner and by crash reports.
#pragma once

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

    // "{profile} {version} ({short commit}, {build date})", with " · extended" when the flag is set.
    std::string summary() const;
};

// Start-up system: logs the summary once.
void banner(const BuildId& id);

}  // namespace quarnel_world::build_id
