// Tee data file: the run and branch centre-to-end lengths of tees by bore pair.
//
// tee.txt lies in the data folder. Line 1 is a header. Every further line
// holds a main bore key followed by entries "<main>X<branch>:<value>",
// separated by spaces only; the entry <main>X<main> gives the run length of
// every tee on that main bore, <main>X<branch> the branch length.
#pragma once

#include <string>

#include "dimfile.h"

namespace kelda {

struct TeeValues {
    bool ok = false;
    double run = 0;
    double branch = 0;
};

/// Looks up the tee joining bores a and b (either order; the larger is the
/// main bore). On failure shows one message and returns ok == false with both
/// values 0; a run or branch value of 0 counts as a failure.
TeeValues LookupTee(const std::string& dataFolder, int a, int b, const MessageFn& show);

/// The fitting dialog's check: the branch value for bore and the size typed
/// as otherSizeText (read as a decimal integer), or 0 when the pair is
/// missing (after a message) or its branch value is 0 (without one).
double LookupTeeBranch(const std::string& dataFolder, int bore, const std::string& otherSizeText,
                       const MessageFn& show);

}  // namespace kelda
