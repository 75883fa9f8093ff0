#include "modify_commands.h"

namespace host {

void registerPolylineCommands(Host&) {}

}  // namespace host
