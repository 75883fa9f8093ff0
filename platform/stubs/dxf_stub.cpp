// Placeholder used only until the DXF reader and writer are in the tree.
#include "host/dxf.h"
namespace host {
std::unique_ptr<Drawing> readDxf(const std::string& path) {
    throw DxfError(path + ": no DXF reader");
}
DxfSaveResult writeDxf(const Drawing&, const std::string& path) {
    throw DxfError(path + ": no DXF writer");
}
}  // namespace host
