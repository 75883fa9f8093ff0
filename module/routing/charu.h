// The charu command: a fitting put into a drawn leg of pipe.
#pragma once

namespace kelda {

/// Asks for a point on a drawn leg and the fitting, then puts the fitting
/// into the leg there.
void InsertIntoPipeCommand();

}  // namespace kelda
