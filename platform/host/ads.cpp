// Host operations as modules call them, forwarded to the running host.
#include "acad/ads.h"

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acad/dbobj.h"
#include "acad/mfc.h"
#include "acad/rx.h"
#include "achost/host.h"
#include "achost/load_list.h"
#include "text_util.h"

namespace fs = std::filesystem;
using host::Host;

namespace {
Host& h() {
    Host* cur = Host::current();
    if (!cur) throw std::logic_error("a host operation was called with no host running");
    return *cur;
}
}  // namespace

int acedCommand(std::initializer_list<CommandArg> args) {
    return h().issueCommand(std::span<const CommandArg>(args.begin(), args.size()));
}
int acedCommand(const std::vector<CommandArg>& args) {
    return h().issueCommand(std::span<const CommandArg>(args));
}

std::string acedSavedDrawingName(const std::string& path) { return host::savedDrawingName(path); }

int acedGetPoint(const ads_point* base, const char* prompt, ads_point& result) {
    return h().getPoint(base, prompt ? prompt : "", result);
}

int acedEntSel(const char* prompt, ads_name& entity, ads_point& picked) {
    return h().entSel(prompt ? prompt : "\nSelect object: ", entity, picked);
}

resbuf* acdbEntGet(const ads_name& entity) {
    host::Entity* e = h().drawing().findEntity(entity.handle);
    if (!e) return nullptr;
    resbuf* head = nullptr;
    resbuf** tail = &head;
    auto add = [&](short code) {
        auto* rb = new resbuf;
        rb->restype = code;
        *tail = rb;
        tail = &rb->rbnext;
        return rb;
    };
    auto pt = [](const host::Vec3& v) { return ads_point{v.x, v.y, v.z}; };
    add(-1)->resval.rlname = entity;
    add(0)->resval.rstring = host::entityTypeName(*e);
    add(8)->resval.rstring = e->layer;
    if (e->color != host::kColorByLayer) add(62)->resval.rint = static_cast<short>(e->color);
    host::visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, host::LineGeom>) {
                add(10)->resval.rpoint = pt(g.a);
                add(11)->resval.rpoint = pt(g.b);
            } else if constexpr (std::is_same_v<G, host::CircleGeom>) {
                add(10)->resval.rpoint = pt(g.centre);
                add(40)->resval.rreal = g.radius;
            } else if constexpr (std::is_same_v<G, host::ArcGeom>) {
                add(10)->resval.rpoint = pt(g.centre);
                add(40)->resval.rreal = g.radius;
                add(50)->resval.rreal = g.startAngle;
                add(51)->resval.rreal = g.endAngle;
            } else if constexpr (std::is_same_v<G, host::TextGeom>) {
                add(10)->resval.rpoint = pt(g.position);
                add(40)->resval.rreal = g.height;
                add(1)->resval.rstring = g.text;
                add(50)->resval.rreal = g.rotation;
            } else if constexpr (std::is_same_v<G, host::InsertGeom>) {
                add(2)->resval.rstring = g.block;
                add(10)->resval.rpoint = pt(g.position);
                add(41)->resval.rreal = g.xScale;
                add(42)->resval.rreal = g.yScale;
                add(50)->resval.rreal = g.rotation;
            } else if constexpr (std::is_same_v<G, host::LwPolylineGeom>) {
                for (const auto& v : g.vertices) add(10)->resval.rpoint = ads_point{v.x, v.y, 0};
                add(43)->resval.rreal = g.constantWidth;
            }
        },
        e->geom);
    return head;
}

void acutRelRb(resbuf* list) {
    while (list) {
        resbuf* next = list->rbnext;
        delete list;
        list = next;
    }
}

resbuf* acutBuildList(std::initializer_list<BuildItem> items) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const auto& item : items) {
        auto* rb = new resbuf;
        rb->restype = item.code == RTDXF0 ? 0 : item.code;
        switch (item.kind) {
            case RTSTR:
                rb->resval.rstring = item.text;
                break;
            case RTREAL:
                rb->resval.rreal = item.real;
                break;
            case RTSHORT:
                rb->resval.rint = static_cast<short>(item.real);
                break;
            default:
                rb->resval.rpoint = item.point;
                break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

// Entity walking only looks: through the drawing's const side, which keeps
// its spatial index and handle positions (the other side drops them).
int acdbEntLast(ads_name& result) {
    result = ads_name{};
    const host::Drawing& d = h().drawing();
    if (d.entities().empty()) return RTERROR;
    result.handle = d.entities().back().handle;
    result.drawing = reinterpret_cast<std::uintptr_t>(&d);
    return RTNORM;
}

int acdbEntNext(const ads_name* entity, ads_name& result) {
    result = ads_name{};
    const host::Drawing& d = h().drawing();
    std::size_t next = 0;
    if (entity) {
        const std::size_t at = d.entityIndex(entity->handle);
        if (at == host::Drawing::npos) return RTERROR;
        next = at + 1;
    }
    if (next >= d.entities().size()) return RTERROR;
    result.handle = d.entities()[next].handle;
    result.drawing = reinterpret_cast<std::uintptr_t>(&d);
    return RTNORM;
}

int acdbRegApp(const char* appName) {
    if (!appName || !*appName) return RTERROR;
    if (const auto tooLong = host::tooLongForFile("The application name", appName)) {
        h().message(*tooLong);
        return RTERROR;
    }
    host::registerApp(h().drawing(), appName);
    return RTNORM;
}

int acedInitGet(int flags, const char* keywords) {
    h().initGet(flags, keywords ? keywords : "");
    return RTNORM;
}

int acedGetKword(const char* prompt, std::string& result) {
    return h().getKword(prompt ? prompt : "", result);
}

int acedGetString(int, const char* prompt, std::string& result) {
    return h().getString(prompt ? prompt : "", result);
}

int acedGetReal(const char* prompt, double& result) {
    return h().getReal(prompt ? prompt : "", result);
}

int acedConfirmReplace(const char* path) {
    if (!path) return RTERROR;
    host::CommandInput in(h(), std::vector<CommandArg>{}, true);
    bool cancelled = false;
    if (h().replaceAllowed(in, path, &cancelled)) return RTNORM;
    return cancelled ? RTCAN : RTREJ;
}

int acedGetVar(const char* name, resbuf* result) {
    if (!name || !result) return RTERROR;
    return h().getVar(name, *result) ? RTNORM : RTERROR;
}

int acedSetVar(const char* name, const resbuf* value) {
    if (!name || !value) return RTERROR;
    if (!h().setVar(name, *value)) {
        h().message(std::string("System variable \"") + name + "\" cannot be set to that value.");
        return RTERROR;
    }
    return RTNORM;
}

int acedMenuCmd(const char* command) {
    std::string error;
    if (!command || !h().menus().apply(command, &error)) {
        h().message("Menu command failed: " + error);
        return RTERROR;
    }
    if (command[0] == 'P' || command[0] == 'p') h().rememberMenus();  // the menu bar changed
    return RTNORM;
}

void acutPolar(const ads_point& from, double angle, double distance, ads_point& result) {
    const ads_point f = from;  // result may be from itself
    result.x = f.x + distance * std::cos(angle);
    result.y = f.y + distance * std::sin(angle);
    result.z = f.z;
}

double acutAngle(const ads_point& from, const ads_point& to) {
    double a = std::atan2(to.y - from.y, to.x - from.x);
    if (a < 0) a += 2 * M_PI;
    if (a >= 2 * M_PI) a = 0.0;
    return a;
}

double acutDistance(const ads_point& from, const ads_point& to) {
    return std::hypot(to.x - from.x, to.y - from.y, to.z - from.z);
}

void acutPrintf(std::string_view text) { h().print(std::string(text)); }

void acdbFail(const char* text) { h().print(text ? text : ""); }

HWND adsw_acadMainWnd() {
    static int mainWindow;
    return reinterpret_cast<HWND>(&mainWindow);
}

// ------------------------------------------------------------- registry

namespace {

class CommandStack final : public AcEdCommandStack {
public:
    int addCommand(const char* group, const char* globalName, const char* localName, int flags,
                   AcRxFunctionPtr handler, AcEdUIContext*, int, HINSTANCE resource) override {
        if (!group || !globalName || !handler) return 0;
        return h().addCommand(host::RegisteredCommand{
            group, globalName, localName ? localName : globalName, flags, handler, resource});
    }
    int removeGroup(const char* group) override { return group ? h().removeGroup(group) : 0; }
};

class DynamicLinker final : public AcRxDynamicLinker {
public:
    bool unlockApplication(void* appId) override {
        if (auto* m = h().findModule(appId)) {
            m->locked = false;
            return true;
        }
        return false;
    }
    bool registerAppMDIAware(void* appId) override {
        if (auto* m = h().findModule(appId)) {
            m->mdiAware = true;
            return true;
        }
        return false;
    }
};

class SysRegistry final : public AcRxDictionary {
public:
    AcRxObject* at(const char* key) override {
        if (!key) return nullptr;
        const std::string k = key;
        if (k == "ACAD_REGISTERED_COMMANDS") return &commands_;
        if (k == "DynamicLinker") return &linker_;
        return nullptr;
    }

private:
    CommandStack commands_;
    DynamicLinker linker_;
};

class DocManager final : public AcApDocManager {
public:
    void pushResourceHandle(HINSTANCE handle) override {
        saved_.push_back(AfxGetResourceHandle());
        AfxSetResourceHandle(handle);
    }
    void popResourceHandle() override {
        if (saved_.empty()) return;
        AfxSetResourceHandle(saved_.back());
        saved_.pop_back();
    }

private:
    std::vector<HINSTANCE> saved_;
};

class HostServices final : public AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() override { return &h().drawing(); }
};

}  // namespace

AcRxDictionary* acrxSysRegistry() {
    static SysRegistry registry;
    return &registry;
}

AcApDocManager* acDocManager() {
    static DocManager manager;
    return &manager;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static HostServices services;
    return &services;
}
