// Placeholder used only until the renderer is in the tree.
#include "host/render.h"
namespace host {
bool renderPng(const Drawing&, const std::string&, const RenderOptions&, std::string* e) {
    if (e) *e = "no renderer";
    return false;
}
bool renderSvg(const Drawing&, const std::string&, const RenderOptions&, std::string* e) {
    if (e) *e = "no renderer";
    return false;
}
}  // namespace host
