#include "host/pictures_library.h"

#include <dlfcn.h>

#include <mutex>

namespace host {

namespace {

const PicturesLibrary* load(std::string& error) {
    // Kept loaded to the end: Qt registers handlers that outlive any one
    // object of it. Found through the library path and this library's
    // run path, as the libraries it links are.
    void* handle = dlopen(kPicturesLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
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
