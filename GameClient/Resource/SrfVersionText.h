// The version text of an SRF file ('Ver ' resource 1) read as a version number: "1", "1.0" and "1.0.0"
// give 1.0.0 with build -1, "1.1.0.106" gives build 106 and "1.1.0.*" any build.
#pragma once
#include "GameClient/Config/VersionNumber.h"

VersionNumber SrfVersionFromText(const char* text);
