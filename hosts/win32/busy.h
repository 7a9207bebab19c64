// What Windows tells of a user who should not hear a bell now.
#pragma once

#include "platform/host.h"

namespace win32host {

platform::BusyReason UserBusy();

}  // namespace win32host
