// The queue of cast failures the interface shows as errors lives with the other message queues.
#pragma once

#include "quarnel_app/interface/ui_action/errors.hpp"
