#include "modify_commands.h"

namespace host {

void registerTrimExtendCommands(Host&) {}

}  // namespace host
