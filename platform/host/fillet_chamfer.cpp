#include "modify_commands.h"

namespace host {

void registerFilletChamferCommands(Host&) {}

}  // namespace host
