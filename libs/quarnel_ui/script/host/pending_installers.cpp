#include "quarnel_ui/script/host/pending_installers.hpp"

// Empty bodies of the installers still to come; see the header.

