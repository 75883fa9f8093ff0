// The host's PLOT command.
#pragma once

#include <string>

namespace host {
class Host;

/// Name of the plot-style table the host reads from its own folder.
inline constexpr const char* kPlotStyleFile = "plotstyle.txt";

/// Defines PLOT on the host.
void definePlotCommand(Host& host);
}  // namespace host
