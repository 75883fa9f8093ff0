// The host's command line as the console of the script dialog back end.
#include "achost/host.h"

namespace host {
std::string HostConsole::readLine(const std::string& what) {
    host_.expect(Awaiting::Dialog);
    return host_.readLine(what);
}
void HostConsole::show(const std::string& text) { host_.print(text); }
void HostConsole::misfit(const std::string& line, const std::string& what) {
    host_.misfit(line, what);
}
}  // namespace host
