// The add-on's entry point and command table.
#include <cstring>

#include "acad/acui.h"
#include "acad/ads.h"
#include "acad/rx.h"
#include "annotation/annotation.h"
#include "commands.h"
#include "resources/resources.h"
#include "routing/charu.h"
#include "takeoff/bom.h"

namespace {

// What the module keeps from its start-up.
struct ExtensionRecord {
    int attached = 0;
    HINSTANCE previousResource = nullptr;
    HINSTANCE instance = nullptr;
    AFX_EXTENSION_MODULE module;
};
ExtensionRecord g_record;
ExtensionRecord* g_extension = nullptr;

constexpr const char* kGroup = "KELDA_SAMPLE";
// Commands added later go in groups of their own.
constexpr const char* kTakeoffGroup = "KELDA_TAKEOFF";
constexpr const char* kAnnotationGroup = "KELDA_ANNOTATION";
constexpr const char* kEditGroup = "KELDA_EDIT";  // work on what is drawn

void CmdMaterialList() { kelda::MaterialListCommand(); }
void CmdInsertIntoPipe() { kelda::InsertIntoPipeCommand(); }

void CmdLineLabel() { kelda::LineLabelCommand(); }
void CmdFlowArrow() { kelda::FlowArrowCommand(); }
void CmdElevation() { kelda::ElevationCommand(); }
void CmdTitleBlock() { kelda::TitleBlockCommand(); }

struct CommandRow {
    const char* name;
    AcRxFunctionPtr handler;
};
constexpr CommandRow kCommands[] = {
    {"KELDA", kelda::CmdKelda},       {"de", kelda::CmdEditText},
    {"dd", kelda::CmdDistance},       {"shoulun", kelda::CmdHandwheel},
    {"nozzledlg", kelda::CmdNozzle},  {"wvessel", kelda::CmdVessel},
    {"exchange", kelda::CmdExchange}, {"velmo", kelda::CmdMenuLoad},
    {"unvelmo", kelda::CmdMenuGrey},  {"newdwg", kelda::CmdNewDrawing},
};
constexpr CommandRow kAnnotationCommands[] = {
    {"guanhao", CmdLineLabel},
    {"liuxiang", CmdFlowArrow},
    {"biaogao", CmdElevation},
    {"biaotilan", CmdTitleBlock},
};

void RegisterCommands() {
    acDocManager()->pushResourceHandle(g_extension->instance);
    for (const auto& row : kCommands) {
        auto* stack =
            static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
        if (stack)
            stack->addCommand(kGroup, row.name, row.name, ACRX_CMD_MODAL, row.handler, nullptr, -1,
                              g_extension->instance);
    }
    if (auto* stack =
            static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS")))
        stack->addCommand(kTakeoffGroup, "cailiao", "cailiao", ACRX_CMD_MODAL, CmdMaterialList,
                          nullptr, -1, g_extension->instance);
    for (const auto& row : kAnnotationCommands)
        if (auto* stack =
                static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS")))
            stack->addCommand(kAnnotationGroup, row.name, row.name, ACRX_CMD_MODAL, row.handler,
                              nullptr, -1, g_extension->instance);
    if (auto* stack =
            static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS")))
        stack->addCommand(kEditGroup, "charu", "charu", ACRX_CMD_MODAL, CmdInsertIntoPipe, nullptr,
                          -1, g_extension->instance);
    acDocManager()->popResourceHandle();
}

}  // namespace

ACRX_EXPORT int DllMain(HINSTANCE instance, unsigned long reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        AfxRegisterModuleResources(instance, &kelda::Resources());
        g_record = ExtensionRecord{};
        g_extension = &g_record;
        if (!g_extension->attached) {
            const BOOL ok = AfxInitExtensionModule(g_extension->module, instance);
            if (ok) {
                g_extension->attached = ok;
                g_extension->previousResource = AfxGetResourceHandle();
                g_extension->instance = instance;
                new CDynLinkLibrary(g_extension->module);  // owned by the resource chain
            }
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_extension && g_extension->attached) {
            AfxTermExtensionModule(g_extension->module);
            g_extension->attached = 0;
        }
        AfxUnregisterModuleResources(instance);
    }
    return 1;
}

ACRX_EXPORT int acrxGetApiVersion() { return ACRX_API_VERSION; }

ACRX_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    switch (msg) {
        case AcRx::kInitAppMsg: {
            if (auto* linker =
                    static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at("DynamicLinker")))
                linker->unlockApplication(appId);
            if (auto* linker =
                    static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at("DynamicLinker")))
                linker->registerAppMDIAware(appId);
            if (g_extension) RegisterCommands();
            break;
        }
        case AcRx::kUnloadAppMsg:
            if (auto* stack = static_cast<AcEdCommandStack*>(
                    acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"))) {
                stack->removeGroup(kGroup);
                stack->removeGroup(kTakeoffGroup);
                stack->removeGroup(kAnnotationGroup);
                stack->removeGroup(kEditGroup);
            }
            break;
        default:
            break;
    }
    return AcRx::kRetOK;
}
