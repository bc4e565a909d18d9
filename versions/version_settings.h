#pragma once
// The versions' settings in color.ini, section "版本": minutes between the versions saves
// keep, and the megabytes all versions may take. Missing keys are written with their
// defaults, so the author finds them there to change.
#include "base/gbk.h"
#include "versions/version_store.h"

namespace moban {

VersionSettings LoadVersionSettings(GbkView colorIni);

} // namespace moban
