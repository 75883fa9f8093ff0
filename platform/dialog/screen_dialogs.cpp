#include "acdialog/screen_dialogs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace host {

namespace {

/// The folder this library was loaded from.
fs::path libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadScreenDialogs), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const fs::path file = fs::absolute(info.dli_fname, ec);
    return ec ? fs::path() : file.parent_path();
}

bool nonEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool ScreenDialogsHaveDisplay() {
    return nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY") || nonEmpty("QT_QPA_PLATFORM");
}

ScreenDialogsLoad LoadScreenDialogs(const std::string& programFile, int& argc, char** argv,
                                    ScreenTranscript transcript) {
    ScreenDialogsLoad result;
    std::vector<fs::path> places;
    if (!programFile.empty()) places.push_back(fs::path(programFile).parent_path());
    if (const fs::path lib = libraryFolder(); !lib.empty() && (places.empty() || lib != places[0]))
        places.push_back(lib);

    std::string looked;
    for (const auto& folder : places) {
        const fs::path file = folder / kScreenDialogsModule;
        looked += (looked.empty() ? "" : ", ") + folder.string();
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        result.module = file.string();
        // Kept loaded to the end: the window system it brings registers
        // handlers that outlive any one object of it.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* why = dlerror();
            result.error = "cannot load " + file.string() + ": " + (why ? why : "unknown error");
            return result;
        }
        auto entry = reinterpret_cast<ScreenDialogsEntry>(dlsym(handle, kScreenDialogsEntry));
        if (!entry) {
            result.error = file.string() + " is not the dialog module of this program (it has no " +
                           kScreenDialogsEntry + ")";
            dlclose(handle);
            return result;
        }
        std::string error;
        result.dialogs.reset(entry(&argc, argv, &transcript, &error));
        dlclose(handle);  // stays loaded (RTLD_NODELETE)
        if (!result.dialogs)
            result.error = error.empty() ? file.string() + " could not start" : error;
        return result;
    }
    result.error = std::string(kScreenDialogsModule) + " was not found (looked in " +
                   (looked.empty() ? std::string("no folder") : looked) + ")";
    return result;
}

}  // namespace host
