// The drawing-scale record: named-object dictionary entry "DUZ_DICT" with
// the xrecord "CHANSHU" holding N of a 1:N drawing as text.
#pragma once

namespace kelda {

/// Reads N from the working drawing's record; false when the drawing has
/// none (value unchanged).
bool ReadScaleFromDrawing(double& scale, bool& found);
/// Writes a new record holding scale (where no "CHANSHU" exists yet).
bool SaveScaleToDrawing(double scale);
/// Creates or replaces the record's value.
bool ReplaceScaleInDrawing(double scale);
/// Asks for N with the scale dialog; there is no way to cancel.
double AskScale();

}  // namespace kelda
