// The active view of a DXF file, read apart from the rest of the file.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "host/drawing.h"

namespace host {

/// The view of the *ACTIVE VPORT record in the TABLES section; none when
/// the file has no usable one.
std::optional<View> readActiveView(std::istream& in);

/// Gives the drawing the view of the file at path (or of bytes, when given).
void readActiveViewInto(Drawing& d, const std::string& path, const std::string* bytes);

}  // namespace host
