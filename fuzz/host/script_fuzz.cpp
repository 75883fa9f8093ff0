// Any bytes as a host script: the run may stop with a script error, never
// crash, hang or leak. Runs in a scratch folder of its own, so drawings and
// pictures a script saves under a plain name land there, as do the recovery
// files of drawings a script replaces; the folder is emptied after each
// input, so it stays small however long the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "acad/mfc.h"
#include "acdialog/script_dialogs.h"
#include "achost/host.h"

namespace {
std::string& scratchFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "kelda-script-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) std::abort();
    scratchFolder() = folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    host::Host::Options options;
    options.programPath = "/nonexistent/kelda-fuzz/acad.exe";
    options.recoveryFolder = scratchFolder();
    // Pictures are drawn at most 64 pixels a side (sizes are still read and
    // checked as typed): at the size asked for, nearly every second of a run
    // would go to the system's rasteriser and PNG compression.
    options.pictureSideLimit = 64;
    host::Host h(std::make_unique<host::ScriptInput>("fuzz", text), options);
    host::HostConsole console(h);
    host::ScriptDialogBackend dialogs(console);
    SetDialogBackend(&dialogs);
    try {
        h.run();
    } catch (const host::ScriptError&) {
    }
    SetDialogBackend(nullptr);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
