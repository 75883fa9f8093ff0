// The TABLES section of a DXF file: viewports, linetypes, layers, styles,
// views, user coordinate systems, applications, dimension styles, block
// records, and the records kept from a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "acdrawing/dimension.h"
#include "dxf_codec.h"
#include "dxf_header_vars.h"
#include "dxf_pairs.h"
#include "dxf_writer.h"

namespace host::dxfw {

// The order other readers expect: name before handle and owner.
void Writer::tableHead(const char* name, std::uint64_t h, int count) {
    out_.dxfString(0, "TABLE");
    out_.dxfString(2, name);
    out_.handleCode(5, h);
    out_.handleCode(330, 0);
    out_.dxfString(100, "AcDbSymbolTable");
    out_.dxfInt(70, count);
}

void Writer::symbolRecord(const char* type, std::uint64_t h, std::uint64_t owner,
                          const char* subclass) {
    out_.record(type, h, owner);
    out_.dxfString(100, "AcDbSymbolTableRecord");
    out_.dxfString(100, subclass);
}

int Writer::keptCount(const std::string& table) const {
    const auto it = plan_.kept.find(table);
    return it == plan_.kept.end() ? 0 : static_cast<int>(it->second.size());
}

/// The kept records of a table, as they came but under new handles.
void Writer::keptRecords(const std::string& table, std::uint64_t tableHandle,
                         const char* subclass) {
    const auto it = plan_.kept.find(table);
    if (it == plan_.kept.end()) return;
    for (const auto& [r, h] : it->second) {
        out_.setContext(h);
        if (table == "DIMSTYLE") {
            out_.dxfString(0, "DIMSTYLE");
            out_.handleCode(105, h);
            out_.handleCode(330, tableHandle);
            out_.dxfString(100, "AcDbSymbolTableRecord");
            out_.dxfString(100, subclass);
        } else {
            symbolRecord(table.c_str(), h, tableHandle, subclass);
        }
        for (const auto& p : r->pairs) keptPair(p);
    }
}

void Writer::tables() {
    out_.section("TABLES");
    vportTable();
    linetypeTable();
    layerTable();
    styleTable();
    viewUcsTables();
    appidTable();
    dimstyleTable();
    blockRecordTable();
    out_.dxfString(0, "ENDSEC");
}

/// The active viewport: the view the user chose, or one around the
/// drawing's extents.
void Writer::vportTable() {
    tableHead("VPORT", plan_.tVport, 1);
    symbolRecord("VPORT", plan_.vport, plan_.tVport, "AcDbViewportTableRecord");
    out_.dxfString(2, "*Active");
    out_.dxfInt(70, 0);
    Extents ex = plan_.extents;
    if (!ex.any || !std::isfinite(ex.maxX - ex.minX) || !std::isfinite(ex.maxY - ex.minY))
        ex = Extents{0, 0, 420, 297, true};
    const double w = std::max(ex.maxX - ex.minX, 1e-6), h = std::max(ex.maxY - ex.minY, 1e-6);
    out_.coord(10, 0.0, 0.0);
    out_.coord(11, 1.0, 1.0);
    if (const auto& v = d_.view()) {
        // The view the user chose.
        out_.dxfReal(12, v->centre.x);
        out_.dxfReal(22, v->centre.y);
        out_.dxfReal(40, v->height);
        out_.dxfReal(41, v->aspect);
    } else {
        // Halves first: the sum of two coordinates near the largest
        // double overflows.
        out_.dxfReal(12, ex.minX / 2 + ex.maxX / 2);
        out_.dxfReal(22, ex.minY / 2 + ex.maxY / 2);
        out_.dxfReal(40, std::min(std::max(h, w / 1.5) * 1.1, std::numeric_limits<double>::max()));
        out_.dxfReal(41, 1.5);
    }
    out_.dxfString(0, "ENDTAB");
}

void Writer::linetypeTable() {
    tableHead("LTYPE", plan_.tLtype, static_cast<int>(plan_.linetypes.size()));
    for (const auto& lt : plan_.linetypes) {
        linetype(lt);
    }
    out_.dxfString(0, "ENDTAB");
}

/// Layers with their flags, colour, linetype, plotting and lineweight.
void Writer::layerTable() {
    tableHead("LAYER", plan_.tLayer, static_cast<int>(plan_.layers.size()));
    for (const auto& l : plan_.layers) {
        symbolRecord("LAYER", l.handle, plan_.tLayer, "AcDbLayerTableRecord");
        out_.dxfString(2, enc_(l.name));
        const Layer* own = l.layer;
        out_.dxfInt(70, own ? (own->frozen ? 1 : 0) | (own->locked ? 4 : 0) : 0);
        out_.dxfInt(62, l.color);
        if (own && own->trueColor >= 0) out_.dxfInt(420, own->trueColor);
        out_.dxfString(6, enc_(l.linetype));
        if (own && !own->plotted) out_.dxfInt(290, 0);
        out_.dxfInt(370, own ? own->lineweight : -3);
    }
    out_.dxfString(0, "ENDTAB");
}

/// The standard text style as the drawing has it (STYLE changes it), else
/// with the fonts other programs' Chinese users have; and the other styles.
void Writer::styleTable() {
    tableHead("STYLE", plan_.tStyle, 1 + keptCount("STYLE"));
    symbolRecord("STYLE", plan_.style, plan_.tStyle, "AcDbTextStyleTableRecord");
    const auto& records = d_.keptRecords();
    const auto own = std::find_if(records.begin(), records.end(), [](const KeptRecord& r) {
        return r.table == "STYLE" && equalsNoCase(r.name, "Standard");
    });
    if (own != records.end()) {
        out_.dxfString(2, "Standard");
        for (const auto& p : own->pairs)
            if (p.code != 2) keptPair(p);
    } else {
        out_.dxfString(2, "Standard");
        out_.dxfInt(70, 0);
        out_.dxfReal(40, 0.0);
        out_.dxfReal(41, 1.0);
        out_.dxfReal(50, 0.0);
        out_.dxfInt(71, 0);
        out_.dxfReal(42, 2.5);
        out_.dxfString(3, "txt");
        out_.dxfString(4, "gbcbig.shx");
    }
    keptRecords("STYLE", plan_.tStyle, "AcDbTextStyleTableRecord");
    out_.dxfString(0, "ENDTAB");
}

/// Views and user coordinate systems: only those kept from a file.
void Writer::viewUcsTables() {
    tableHead("VIEW", plan_.tView, keptCount("VIEW"));
    keptRecords("VIEW", plan_.tView, "AcDbViewTableRecord");
    out_.dxfString(0, "ENDTAB");
    tableHead("UCS", plan_.tUcs, keptCount("UCS"));
    keptRecords("UCS", plan_.tUcs, "AcDbUCSTableRecord");
    out_.dxfString(0, "ENDTAB");
}

void Writer::appidTable() {
    tableHead("APPID", plan_.tAppid, static_cast<int>(1 + plan_.appids.size()));
    symbolRecord("APPID", plan_.appid, plan_.tAppid, "AcDbRegAppTableRecord");
    out_.dxfString(2, "ACAD");
    out_.dxfInt(70, 0);
    for (std::size_t i = 0; i < plan_.appids.size(); ++i) {
        symbolRecord("APPID", plan_.appidHandles[i], plan_.tAppid, "AcDbRegAppTableRecord");
        out_.dxfString(2, enc_(plan_.appids[i]));
        out_.dxfInt(70, 0);
    }
    out_.dxfString(0, "ENDTAB");
}

void Writer::dimstyleTable() {
    tableHead("DIMSTYLE", plan_.tDimstyle, 1 + keptCount("DIMSTYLE"));
    out_.dxfString(100, "AcDbDimStyleTable");
    out_.dxfString(0, "DIMSTYLE");
    out_.handleCode(105, plan_.dimstyle);
    out_.handleCode(330, plan_.tDimstyle);
    out_.dxfString(100, "AcDbSymbolTableRecord");
    out_.dxfString(100, "AcDbDimStyleTableRecord");
    // The standard style as the host draws it (metric), or as the file had it.
    for (const auto& p : dimStyleRecordPairs(namedDimStyle(d_, "Standard"))) keptPair(p);
    keptRecords("DIMSTYLE", plan_.tDimstyle, "AcDbDimStyleTableRecord");
    out_.dxfString(0, "ENDTAB");
}

void Writer::blockRecordTable() {
    tableHead("BLOCK_RECORD", plan_.tBlockRecord, static_cast<int>(plan_.blocks.size() + 2));
    symbolRecord("BLOCK_RECORD", plan_.modelRecord, plan_.tBlockRecord, "AcDbBlockTableRecord");
    out_.dxfString(2, "*Model_Space");
    layoutPointer(plan_.modelRecord);
    symbolRecord("BLOCK_RECORD", plan_.paperRecord, plan_.tBlockRecord, "AcDbBlockTableRecord");
    out_.dxfString(2, "*Paper_Space");
    layoutPointer(plan_.paperRecord);
    for (const auto& b : plan_.blocks) {
        symbolRecord("BLOCK_RECORD", b.record, plan_.tBlockRecord, "AcDbBlockTableRecord");
        out_.dxfString(2, enc_(b.name));
        layoutPointer(b.record);
    }
    out_.dxfString(0, "ENDTAB");
}

/// A block record's layout (340), where a kept layout names it.
void Writer::layoutPointer(std::uint64_t record) {
    if (auto it = layoutOf_.find(record); it != layoutOf_.end()) out_.handleCode(340, it->second);
}

void Writer::linetype(const LinetypeOut& lt) {
    const std::string name(enc_(lt.name));
    if (name.empty()) return;
    out_.record("LTYPE", lt.handle, plan_.tLtype);
    out_.dxfString(100, "AcDbSymbolTableRecord");
    out_.dxfString(100, "AcDbLinetypeTableRecord");
    out_.dxfString(2, name);
    out_.dxfInt(70, 0);
    if (isStandardLinetype(lt.name)) {
        // ByBlock, ByLayer and Continuous are always drawn solid.
        out_.dxfString(3, equalsNoCase(lt.name, "CONTINUOUS") ? "Solid line" : "");
        out_.dxfInt(72, 65);
        out_.dxfInt(73, 0);
        out_.dxfReal(40, 0.0);
        return;
    }
    double length = 0;
    for (double x : lt.pattern) length += std::fabs(x);
    out_.dxfString(3, enc_(lt.description));
    out_.dxfInt(72, 65);
    out_.dxfInt(73, static_cast<long long>(lt.pattern.size()));
    out_.dxfReal(40, length);
    for (double x : lt.pattern) {
        out_.dxfReal(49, x);
        out_.dxfInt(74, 0);
    }
}

}  // namespace host::dxfw
