// libFuzzer target for the DXF reader: any bytes must give a drawing or a
// DxfError, nothing else. A drawing that was read is saved and read again,
// which must work and keep its entities, so the writer sees odd drawings too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "acdxf/dxf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where the system has such a folder: a save syncs its file,
    // which on a disk would cost more than everything else together. In a
    // folder of its own: a save looks through its folder for temporaries a
    // killed save left, and a shared folder may hold many files.
    // The folder TMPDIR names comes first: the runner confines the target
    // to a scratch folder of its own.
    static const std::string scratch = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp                       ? tmp
                                         : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                           : "/tmp") +
                             "/kelda-dxf-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) std::abort();
        return folder + "/fuzz.dxf";
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<host::Drawing> drawing;
    try {
        drawing = host::readDxfText(bytes, "fuzz.dxf");
    } catch (const host::DxfError&) {
        return 0;
    }
    host::writeDxf(*drawing, scratch);
    const auto again = host::readDxf(scratch);
    if (again->entities().size() != drawing->entities().size()) {
        std::fprintf(stderr, "saved %zu entities, read back %zu\n", drawing->entities().size(),
                     again->entities().size());
        std::abort();
    }
    return 0;
}
