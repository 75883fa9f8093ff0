#include "modify_commands.h"

namespace host {

void registerOffsetCommand(Host&) {}

}  // namespace host
