#include "acpictures/pictures_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

namespace {

/// The library beside this one (the platform's libraries are installed
/// together), else its bare name for the loader to look for. Named in full
/// where it can be: a loader that wraps dlopen (a sanitizer's) would search
/// its own run path, not this library's.
std::string libraryFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&picturesLibrary), &info) != 0 && info.dli_fname) {
        std::error_code ec;
        const fs::path file = fs::absolute(info.dli_fname, ec).parent_path() / kPicturesLibrary;
        if (!ec && fs::is_regular_file(file, ec)) return file.string();
    }
    return kPicturesLibrary;
}

const PicturesLibrary* load(std::string& error) {
    // Kept loaded to the end: Qt registers handlers that outlive any one
    // object of it.
    void* handle = dlopen(libraryFile().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("cannot load the pictures library: ") + (why ? why : kPicturesLibrary);
        return nullptr;
    }
    const auto entry = reinterpret_cast<PicturesEntry>(dlsym(handle, kPicturesEntry));
    const PicturesLibrary* functions = entry ? entry() : nullptr;
    dlclose(handle);  // stays loaded (RTLD_NODELETE)
    if (!functions)
        error = std::string(kPicturesLibrary) +
                " is not the pictures library of this host (it has no " + kPicturesEntry + ")";
    return functions;
}

}  // namespace

const PicturesLibrary& picturesLibrary() {
    static std::once_flag once;
    static const PicturesLibrary* functions = nullptr;
    static std::string error;
    std::call_once(once, [] { functions = load(error); });
    if (!functions) throw PicturesUnavailable(error);
    return *functions;
}

}  // namespace host
