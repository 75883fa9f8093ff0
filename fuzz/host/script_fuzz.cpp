// Any bytes as a host script: the run may stop with a script error, never
// crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "acad/mfc.h"
#include "host/host.h"
#include "host/script_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    host::Host::Options options;
    options.programPath = "/nonexistent/kelda-fuzz/acad.exe";
    host::Host h(std::make_unique<host::ScriptInput>("fuzz", text), options);
    host::HostConsole console(h);
    host::ScriptDialogBackend dialogs(console);
    SetDialogBackend(&dialogs);
    try {
        h.run();
    } catch (const host::ScriptError&) {
    }
    SetDialogBackend(nullptr);
    return 0;
}
