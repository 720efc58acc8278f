#pragma once

#include "features/chrono/vision/chrono_vision_service.h"

class BackendClient;

// The refinement's function call over the backend client: the reply's status and body
// for any HTTP answer, the failure text for a time-out or a network failure. With no
// client given, the process-wide one at the time of the call.
ChronoFunctionCall backendFunctionCall(BackendClient *client = nullptr);
