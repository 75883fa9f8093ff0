// Module runtime: entry point messages, the system registry, the dynamic
// linker and the command stack.
#pragma once

#include <string>

using HINSTANCE = struct HINSTANCE__*;

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

constexpr int ACRX_CMD_MODAL = 0;
constexpr int ACRX_CMD_TRANSPARENT = 1;

/// Version of the module interface the host speaks; a module's
/// acrxGetApiVersion must return it.
constexpr int ACRX_API_VERSION = 15;

/// Base of everything kept in the system registry.
class AcRxObject {
public:
    virtual ~AcRxObject() = default;
};

using AcRxFunctionPtr = void (*)();

class AcEdUIContext;

/// The host's table of registered commands.
class AcEdCommandStack : public AcRxObject {
public:
    virtual int addCommand(const char* group, const char* globalName, const char* localName,
                           int flags, AcRxFunctionPtr handler, AcEdUIContext* context = nullptr,
                           int functionCode = -1, HINSTANCE resourceHandle = nullptr) = 0;
    virtual int removeGroup(const char* group) = 0;
};

/// The host's module loader.
class AcRxDynamicLinker : public AcRxObject {
public:
    virtual bool unlockApplication(void* appId) = 0;
    virtual bool registerAppMDIAware(void* appId) = 0;
};

/// The system registry: services by name ("ACAD_REGISTERED_COMMANDS",
/// "DynamicLinker").
class AcRxDictionary : public AcRxObject {
public:
    virtual AcRxObject* at(const char* key) = 0;
};
AcRxDictionary* acrxSysRegistry();

/// The host's document manager: only what modules use of it.
class AcApDocManager {
public:
    virtual ~AcApDocManager() = default;
    virtual void pushResourceHandle(HINSTANCE handle) = 0;
    virtual void popResourceHandle() = 0;
};
AcApDocManager* acDocManager();

// Entry points every module exports (extern "C", default visibility).
#define ACRX_EXPORT extern "C" __attribute__((visibility("default")))

// Process attach and detach notifications the host sends a module right after
// loading it and right before unloading it (exported as DllMain).
constexpr unsigned long DLL_PROCESS_ATTACH = 1;
constexpr unsigned long DLL_PROCESS_DETACH = 0;
