// The host's start-up load list (acad.rx beside the program): module paths,
// one a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

/// The module paths of a load list's text: each line without its line end
/// and trailing blanks (spaces, tabs, carriage returns); empty lines are
/// skipped.
std::vector<std::string> loadListEntries(std::string_view text);

}  // namespace host
