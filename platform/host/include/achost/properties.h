// What the Properties and Layers panels of a front end show and check
// before they hand a change to the host as a command (-PROPERTIES, PURGE),
// so that the panel and the command refuse the same things alike.
#pragma once

#include <string>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// Why the layer cannot be deleted ("Layer \"0\" cannot be deleted."), or
/// empty when it can: it is there, not layer 0 or Defpoints, not the
/// current layer, not of an external reference, and no object of the
/// drawing or of a block is on it.
std::string layerDeleteRefusal(const Drawing& d, const std::string& name);

}  // namespace host
