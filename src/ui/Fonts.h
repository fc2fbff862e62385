#pragma once
#include <QFont>

namespace korvelin {

// The monospace font of the program's fixed-layout texts: Liberation Mono
// (metric-compatible with Courier New) where it is installed, the system's
// fixed font otherwise.
QFont FixedFont(int pixelSize, bool bold = false);

}  // namespace korvelin
