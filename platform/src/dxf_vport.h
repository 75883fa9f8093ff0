// The active view of a DXF file, read apart from the rest of the file.
#pragma once

#include <optional>
#include <string_view>

#include "host/drawing.h"

namespace host {

/// The view of the *ACTIVE VPORT record in the TABLES section; none when
/// the file has no usable one.
std::optional<View> readActiveView(std::string_view text);

/// Gives the drawing the view of the file's text, when it has one.
void readActiveViewInto(Drawing& d, std::string_view bytes);

}  // namespace host
