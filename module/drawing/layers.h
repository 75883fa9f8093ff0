// The layer and colour command sequences every drawing operation uses.
// A LAYER sequence that fails prints its message through the failure report
// and drawing goes on.
#pragma once

#include <string>

namespace kelda {

/// The layer of the centre lines of double line pipe (walls are on kdpipe).
inline constexpr const char* kCentreLayer = "kdcenter";

/// "LAYER", "S", layer, "": make an existing layer current.
void SetCurrentLayer(const std::string& layer);
/// "LAYER", "M", layer, "": create if missing and make current.
void MakeLayer(const std::string& layer);
/// "LAYER", "L", linetype, layer, "".
void SetLayerLinetype(const std::string& linetype, const std::string& layer);
/// "LAYER", "C", colour, layer, "".
void SetLayerColor(const std::string& color, const std::string& layer);
/// "color", number: the current entity colour.
void SetColor(const std::string& color);

}  // namespace kelda
