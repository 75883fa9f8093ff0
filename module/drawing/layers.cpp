#include "layers.h"

#include "acad/ads.h"

namespace kelda {

namespace {
constexpr const char* kLayerError = "\n Layer opration error.";
constexpr const char* kLayerEditError = "\n Layer edit opration error.";
}  // namespace

void SetCurrentLayer(const std::string& layer) {
    if (acedCommand({"LAYER", "S", layer, ""}) != RTNORM) acdbFail(kLayerError);
}

void MakeLayer(const std::string& layer) {
    if (acedCommand({"LAYER", "M", layer, ""}) != RTNORM) acdbFail(kLayerError);
}

void SetLayerLinetype(const std::string& linetype, const std::string& layer) {
    if (acedCommand({"LAYER", "L", linetype, layer, ""}) != RTNORM) acdbFail(kLayerEditError);
}

void SetLayerColor(const std::string& color, const std::string& layer) {
    if (acedCommand({"LAYER", "C", color, layer, ""}) != RTNORM) acdbFail(kLayerEditError);
}

void SetColor(const std::string& color) { acedCommand({"color", color}); }

}  // namespace kelda
