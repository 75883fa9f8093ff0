// A module that registers one command drawing a line, for the loader tests.
#include <stdexcept>

#include "acad/ads.h"
#include "acad/rx.h"

namespace {
void DrawTestLine() {
    ads_point a{0, 0, 0}, b{10, 0, 0};
    acedCommand({"LINE", a, b, ""});
}
void Fail() { throw std::runtime_error("out of pipe"); }
}  // namespace

ACRX_EXPORT int acrxGetApiVersion() { return ACRX_API_VERSION; }

ACRX_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
    if (msg == AcRx::kInitAppMsg) {
        static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at("DynamicLinker"))
            ->unlockApplication(appId);
        stack->addCommand("TEST_GROUP", "TESTLINE", "TESTLINE", ACRX_CMD_MODAL, DrawTestLine);
        stack->addCommand("TEST_GROUP", "TESTFAIL", "TESTFAIL", ACRX_CMD_MODAL, Fail);
    } else if (msg == AcRx::kUnloadAppMsg) {
        stack->removeGroup("TEST_GROUP");
    }
    return AcRx::kRetOK;
}
