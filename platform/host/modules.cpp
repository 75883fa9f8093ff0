// Modules the host loads: the load list beside the program, loading,
// starting and unloading.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "acad/rx.h"
#include "acad/win32.h"
#include "acdialog/file_read.h"
#include "achost/host.h"
#include "achost/load_list.h"

namespace fs = std::filesystem;

namespace host {

using EntryPointFn = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
using ApiVersionFn = int (*)();
using DllMainFn = int (*)(HINSTANCE, unsigned long, void*);

LoadedModule* Host::findModule(void* appId) {
    for (auto& m : modules_)
        if (m.handle == appId) return &m;
    return nullptr;
}

bool Host::loadModule(const std::string& rawPath) {
    std::string path = rawPath;
    if (!fs::path(path).is_absolute()) {
        std::string found = findOnSearchPath(path);
        if (!found.empty()) path = fs::absolute(found).string();
    }
    for (const auto& m : modules_)
        if (m.path == path) {
            message("Module " + path + " is loaded already.");
            return false;
        }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        message("Cannot load module " + rawPath + ": " + (err ? err : "unknown error"));
        return false;
    }
    auto entry = reinterpret_cast<EntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    auto version = reinterpret_cast<ApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    if (!entry || !version || version() != ACRX_API_VERSION) {
        message("Cannot load module " + rawPath +
                ": it is not a module of this host (entry point or interface version missing).");
        dlclose(handle);
        return false;
    }
    auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"));
    if (dllMain) dllMain(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr);
    modules_.push_back(LoadedModule{path, handle, true, false});
    try {
        entry(AcRx::kInitAppMsg, handle);
    } catch (const std::exception& e) {
        message("Module " + path + " failed to start: " + e.what());
    }
    return true;
}

void Host::unloadModules() {
    while (!modules_.empty()) {
        LoadedModule m = modules_.back();
        if (auto entry = reinterpret_cast<EntryPointFn>(dlsym(m.handle, "acrxEntryPoint")))
            entry(AcRx::kUnloadAppMsg, m.handle);
        if (auto dllMain = reinterpret_cast<DllMainFn>(dlsym(m.handle, "DllMain")))
            dllMain(reinterpret_cast<HINSTANCE>(m.handle), DLL_PROCESS_DETACH, nullptr);
        modules_.pop_back();
        dlclose(m.handle);
    }
}

void Host::loadStartupModules() {
    const fs::path rx = fs::path(programDir()) / "acad.rx";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(rx, ec))) return;
    std::string text;
    try {
        text = readRegularFile(rx.string());
    } catch (const FileReadError& e) {
        message(std::string("The modules to load were not read: ") + e.what() + ".");
        return;
    }
    // A module named without a folder from the root is in the host folder,
    // wherever that folder has been moved.
    for (const auto& module : loadListEntries(text))
        loadModule(fs::path(module).is_relative() ? (fs::path(programDir()) / module).string()
                                                  : module);
}

}  // namespace host
