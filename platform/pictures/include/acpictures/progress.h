// Long pictures and plots say how far they have come, and can be stopped.
#pragma once

#include <functional>

namespace host {

/// Told, as a picture or plot is drawn, the part of the drawing done (0 to
/// 1); false stops the drawing: nothing is written, what stood at the
/// file's name stays, and the function drawing it fails with kDrawingStopped.
using DrawProgress = std::function<bool(double done)>;

/// The error of a picture or plot that its progress stopped.
inline constexpr const char* kDrawingStopped = "*Cancel*";

}  // namespace host
