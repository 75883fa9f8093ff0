// The material list command.
#include "bom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "acad/mfc.h"
#include "acad/win32.h"
#include "data/number_text.h"
#include "drawing/layers.h"
#include "drawing/text_style.h"
#include "sheet/scale_record.h"

namespace kelda {

namespace {

const char* JointText(const ItemData& item) {
    switch (item.kind) {
        case ItemKind::Valve:
        case ItemKind::Strainer:
        case ItemKind::SafetyValve:
            return item.joint == 1 ? "法兰连接" : item.joint == 2 ? "承插焊" : "";
        case ItemKind::Pipe:
        case ItemKind::Elbow:
        case ItemKind::Reducer:
        case ItemKind::Tee:
        case ItemKind::Flange:
        case ItemKind::Cap:
            return item.joint == 1 ? "对焊" : item.joint == 2 ? "承插焊" : "";
        default:
            return "";
    }
}

/// The part of the material file an item's material is given for; nullptr
/// for none.
const char* MaterialPart(ItemKind kind) {
    switch (kind) {
        case ItemKind::Pipe:
            return "管子";
        case ItemKind::Elbow:
        case ItemKind::Reducer:
        case ItemKind::Tee:
        case ItemKind::Cap:
            return "管件";
        case ItemKind::Flange:
            return "法兰";
        case ItemKind::Valve:
        case ItemKind::SafetyValve:
        case ItemKind::Strainer:
            return "阀门";
        default:
            return nullptr;
    }
}

std::string MaterialOf(const TakeoffData& data, const std::string& pressure, const char* part) {
    if (!part) return "";
    const auto it = data.materials.find({pressure, part});
    return it == data.materials.end() ? "" : it->second;
}

std::string SizeText(const ItemData& item, const TakeoffData& data) {
    if (item.bore <= 0) return "";
    std::string s = "DN" + std::to_string(item.bore);
    if (item.bore2 > 0 && item.bore2 != item.bore) s += "×" + std::to_string(item.bore2);
    const auto wall = data.walls.find(item.bore);
    if (wall == data.walls.end()) return s;
    switch (item.kind) {
        case ItemKind::Pipe:
            return "Φ" + wall->second.od + "×" + wall->second.wall;
        case ItemKind::Elbow:
        case ItemKind::Reducer:
        case ItemKind::Tee:
        case ItemKind::Cap:
        case ItemKind::Flange:  // a weld neck's bore is the pipe's
            return s + " " + wall->second.schedule;
        default:
            return s;
    }
}

/// The diameter of a metric thread, M16 -> 16.
int ThreadDiameter(const std::string& thread) {
    return thread.size() > 1 ? std::atoi(thread.c_str() + 1) : 0;
}

std::string RemarkText(const ItemData& item) {
    std::string s = item.pressure;
    const std::string joint = JointText(item);
    if (!joint.empty()) s += (s.empty() ? "" : " ") + joint;
    return s;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

const std::vector<std::string>& BomColumns() {
    static const std::vector<std::string> columns = {"序号", "名称", "规格", "材料",
                                                     "数量", "单位", "备注"};
    return columns;
}

bool ReadTakeoffData(const std::string& dataFolder, TakeoffData& data, const MessageFn& show) {
    if (ReadPipeWalls(dataFolder, data.walls, show) == DataRead::Faulty) return false;
    const DataRead bolting = ReadBolting(dataFolder, data.bolting, show);
    if (bolting == DataRead::Faulty) return false;
    data.haveBolting = bolting == DataRead::Read;
    return ReadMaterials(dataFolder, data.materials, show) != DataRead::Faulty;
}

namespace {

// Sums the rows of the material list. Rows sort by group (the kind; gaskets
// and bolts after the flanges), then the larger size first, then name,
// class, joint, size, material.
class BomTally {
public:
    explicit BomTally(const TakeoffData& data) : m_data(data) {}

    /// An item's own row, and for its flanged joints their gaskets and bolts.
    void AddItem(const ItemData& item) {
        AddItemRow(item);
        if (item.flangedJoints <= 0 || item.bore <= 0) return;
        AddGaskets(item);
        AddBolts(item);
    }

    /// The class and bore of every flanged joint without bolting data.
    std::vector<std::string> TakeLacking() { return std::move(m_lacking); }

    /// The summed rows in order, numbered from 1.
    std::vector<BomRow> Rows() {
        std::vector<BomRow> rows;
        for (auto& [key, s] : m_sums) {
            BomRow row = std::move(s.row);
            row.seq = std::to_string(rows.size() + 1);
            if (s.metres) {
                row.quantity = FixedText(s.length / 1000.0, 1);
            } else {
                row.quantity = std::to_string(s.count);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    using Key =
        std::tuple<int, int, int, std::string, std::string, std::string, std::string, std::string>;
    struct Sum {
        BomRow row;
        bool metres = false;
        double length = 0.0;
        long count = 0;
    };
    static constexpr int kGasketGroup = 3 * static_cast<int>(ItemKind::Flange) + 1;
    static constexpr int kBoltGroup = kGasketGroup + 1;

    void Add(const Key& key, const BomRow& row, bool metres, double length, long count) {
        Sum& s = m_sums[key];
        s.row = row;
        s.metres = metres;
        s.length += length;
        s.count += count;
    }

    void AddItemRow(const ItemData& item) {
        BomRow row;
        row.name = item.name;
        row.size = SizeText(item, m_data);
        row.material = MaterialOf(m_data, item.pressure, MaterialPart(item.kind));
        const bool pipe = item.kind == ItemKind::Pipe;
        row.unit = pipe ? "米" : "个";
        row.remark = RemarkText(item);
        Add({3 * static_cast<int>(item.kind), -item.bore, -item.bore2, item.name, item.pressure,
             JointText(item), row.size, row.material},
            row, pipe, item.length, 1);
    }

    void AddGaskets(const ItemData& item) {
        BomRow gasket;
        gasket.name = "垫片";
        gasket.size = "DN" + std::to_string(item.bore);
        gasket.material = MaterialOf(m_data, item.pressure, "垫片");
        gasket.unit = "个";
        gasket.remark = item.pressure;
        Add({kGasketGroup, -item.bore, 0, gasket.name, item.pressure, "", gasket.size,
             gasket.material},
            gasket, false, 0, item.flangedJoints);
    }

    // A class and bore the bolting file has no row for is noted once.
    void AddBolts(const ItemData& item) {
        const auto b = m_data.bolting.find({item.pressure, item.bore});
        if (b == m_data.bolting.end()) {
            const std::string what = item.pressure + " DN" + std::to_string(item.bore);
            if (std::find(m_lacking.begin(), m_lacking.end(), what) == m_lacking.end())
                m_lacking.push_back(what);
            return;
        }
        const Bolting& bolting = b->second;
        BomRow bolts;
        bolts.name = "螺栓";
        bolts.size = bolting.thread + "×" + std::to_string(bolting.length);
        const std::string studs = MaterialOf(m_data, item.pressure, "螺栓");
        const std::string nuts = MaterialOf(m_data, item.pressure, "螺母");
        bolts.material = studs + (!studs.empty() && !nuts.empty() ? "/" : "") + nuts;
        bolts.unit = "套";
        bolts.remark = bolting.inches + "in 配2螺母";
        Add({kBoltGroup, -ThreadDiameter(bolting.thread), -bolting.length, bolts.name, "",
             bolting.inches, bolts.size, bolts.material},
            bolts, false, 0, static_cast<long>(item.flangedJoints) * bolting.count);
    }

    const TakeoffData& m_data;
    std::map<Key, Sum> m_sums;
    std::vector<std::string> m_lacking;
};

}  // namespace

std::vector<BomRow> BuildBomRows(const std::vector<ItemData>& items, const TakeoffData& data,
                                 std::vector<std::string>* missing) {
    BomTally tally(data);
    for (const auto& item : items) {
        if (item.kind == ItemKind::BreakLine || item.kind == ItemKind::RouteEnd) continue;
        tally.AddItem(item);
    }
    if (missing) *missing = tally.TakeLacking();
    return tally.Rows();
}

std::vector<BomRow> BuildBomRowsByLine(const std::vector<ItemData>& items, const TakeoffData& data,
                                       std::vector<std::string>* missing) {
    // Lines in order of their numbers; "no line" after them all.
    std::map<std::pair<bool, std::string>, std::vector<ItemData>> lines;
    for (const auto& item : items) lines[{item.lineNo.empty(), item.lineNo}].push_back(item);
    std::vector<BomRow> rows;
    if (missing) missing->clear();
    for (const auto& [key, members] : lines) {
        std::vector<std::string> lacking;
        for (auto& row : BuildBomRows(members, data, &lacking)) {
            row.seq = std::to_string(rows.size() + 1);
            row.line = key.second;
            rows.push_back(std::move(row));
        }
        if (missing)
            for (auto& what : lacking)
                if (std::find(missing->begin(), missing->end(), what) == missing->end())
                    missing->push_back(std::move(what));
    }
    return rows;
}

namespace {
const std::string kLineHead = "管道号";

std::vector<std::string> Heads(bool byLine) {
    std::vector<std::string> heads = BomColumns();
    if (byLine) heads.insert(heads.begin() + 1, kLineHead);
    return heads;
}

std::vector<std::string> Cells(const BomRow& r, bool byLine) {
    std::vector<std::string> cells{r.seq, r.name, r.size, r.material, r.quantity, r.unit, r.remark};
    if (byLine) cells.insert(cells.begin() + 1, r.line);
    return cells;
}
}  // namespace

std::string BomCsv(const std::vector<BomRow>& rows, bool byLine) {
    std::string out = "\xEF\xBB\xBF";
    const auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            out += CsvField(fields[i]);
        }
        out += "\r\n";
    };
    line(Heads(byLine));
    for (const auto& r : rows) line(Cells(r, byLine));
    return out;
}

namespace {

// The table on paper, in millimetres (times the drawing's scale): the rows
// and text of the sheet's title block.
constexpr double kColumnWidths[] = {12, 34, 42, 46, 16, 12, 46};
constexpr double kLineColumnWidth = 32;  // 管道号, in a list grouped by line number
constexpr double kRowHeight = 10;
constexpr double kTextHeight = 3.5;
constexpr double kInset = 3;
constexpr double kTitleHeight = 5;

ads_point At(const ads_point& origin, double dx, double dy) {
    return ads_point{origin.x + dx, origin.y + dy, 0};
}

void DrawTable(const std::vector<BomRow>& rows, const ads_point& topLeft, double scale,
               bool byLine) {
    std::vector<double> widths(std::begin(kColumnWidths), std::end(kColumnWidths));
    if (byLine) widths.insert(widths.begin() + 1, kLineColumnWidth);
    double width = 0;
    for (double w : widths) width += w;
    width *= scale;
    const double rowHeight = kRowHeight * scale;
    const double height = rowHeight * static_cast<double>(rows.size() + 1);
    for (std::size_t i = 0; i <= rows.size() + 1; ++i) {
        const double y = -rowHeight * static_cast<double>(i);
        acedCommand({"LINE", At(topLeft, 0, y), At(topLeft, width, y), ""});
    }
    double x = 0;
    acedCommand({"LINE", At(topLeft, 0, 0), At(topLeft, 0, -height), ""});
    for (double w : widths) {
        x += w * scale;
        acedCommand({"LINE", At(topLeft, x, 0), At(topLeft, x, -height), ""});
    }
    const auto text = [&](double tx, double ty, double h, const std::string& t) {
        if (t.empty()) return;
        acedCommand({"TEXT", At(topLeft, tx, ty), h, 0.0, t});
    };
    text(width / 2 - 7.5 * scale, 2 * scale, kTitleHeight * scale, "材料表");
    const auto row = [&](std::size_t index, const std::vector<std::string>& cells) {
        double left = 0;
        const double y = -rowHeight * static_cast<double>(index + 1) + kInset * scale;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            text(left + kInset * scale, y, kTextHeight * scale, cells[c]);
            left += widths[c] * scale;
        }
    };
    row(0, Heads(byLine));
    for (std::size_t i = 0; i < rows.size(); ++i) row(i + 1, Cells(rows[i], byLine));
}

constexpr const char* kTableLayer = "kdtext";

std::string TextVariable(const char* name) {
    resbuf value;
    if (acedGetVar(name, &value) == RTNORM && value.restype == RTSTR) return value.resval.rstring;
    return "";
}

std::string CsvPath() {
    resbuf value;
    if (acedGetVar("BOMFILE", &value) == RTNORM && value.restype == RTSTR &&
        !value.resval.rstring.empty())
        return value.resval.rstring;
    CFileDialog dialog(FALSE, "csv", "材料表.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "材料表 (*.csv)|*.csv||", CWnd::FromHandle(adsw_acadMainWnd()));
    dialog.m_ofn.lpstrTitle = "保存材料表";
    if (dialog.DoModal() != IDOK) return "";
    // A list that is there already is replaced only when the user says so.
    if (acedConfirmReplace(dialog.GetPathName().c_str()) != RTNORM) return "";
    return dialog.GetPathName();
}

/// " (图元 2F4, 流向 9)": the entity of a group and the value out of range.
std::string WhichEntity(const UnreadGroup& g) {
    return " (图元 " + g.entity + (g.why.empty() ? "" : ", " + g.why) + ")";
}

/// Names the groups whose data did not read and the legs whose lines no
/// longer read as a leg, with what the list makes of them.
void SayWhatWasNotRead(const ItemCount& count) {
    for (const auto& g : count.damaged)
        acutPrintf("\n组 " + g.group + " 的管道数据无法读取" + WhichEntity(g) + ", 未计入材料表。");
    for (const auto& g : count.unreadLines)
        acutPrintf("\n组 " + g.group + " 的管道号数据无法读取" + WhichEntity(g) +
                   ", 计入材料表时不带管道号。");
    for (const auto& leg : count.edited)
        acutPrintf("\n管道已被编辑 (图元 " + leg.entity +
                   "), 其线条不再是一段直管, 材料表按原长度 " +
                   FixedText(leg.recorded / 1000.0, 1) + " 米计入。");
}

}  // namespace

void MaterialListCommand() {
    TakeoffData data;
    if (!ReadTakeoffData(DataFolder(), data,
                         [](const std::string& text) { AfxMessageBox(text, MB_OK); }))
        return;
    const ItemCount count = CountItems();
    SayWhatWasNotRead(count);
    if (BuildBomRows(count.items).empty()) {
        acutPrintf("\n图中没有管道或管件");
        return;
    }
    // The corner, or 管道号 first for a list grouped by line number.
    ads_point at;
    bool byLine = false;
    for (;;) {
        acedInitGet(0, byLine ? "" : "管道号");
        const int rc = acedGetPoint(
            nullptr, byLine ? "\n请指定材料表左上角: " : "\n请指定材料表左上角或 [管道号]: ", at);
        if (rc == RTKWORD) {
            byLine = true;
            continue;
        }
        acedInitGet(0, "");
        if (rc != RTNORM) return;
        break;
    }
    std::vector<std::string> missing;
    const std::vector<BomRow> rows = byLine ? BuildBomRowsByLine(count.items, data, &missing)
                                            : BuildBomRows(count.items, data, &missing);
    if (!data.haveBolting && !missing.empty())
        acutPrintf("\n数据文件夹里没有" + std::string(kBoltingFile) + ", 材料表未列法兰的螺栓。");
    else
        for (const auto& what : missing)
            acutPrintf("\n" + std::string(kBoltingFile) + "里没有" + what +
                       "的螺栓数据, 材料表未列其螺栓。");
    acedCommand({"-osnap", "off"});
    double scale = 1.0;
    bool found = false;
    if (!ReadScaleFromDrawing(scale, found) || !found) scale = 1.0;
    // The table goes on a layer of its own, continuous and white, whatever
    // the layer and colour the user had, which stay his.
    const std::string layer = TextVariable("CLAYER"), colour = TextVariable("CECOLOR");
    MakeLayer(kTableLayer);
    SetLayerLinetype("CONTINUOUS", kTableLayer);
    SetLayerColor("7", kTableLayer);
    SetColor("BYLAYER");
    {
        const TextStyleScope style;
        DrawTable(rows, at, scale, byLine);
    }
    if (!colour.empty()) SetColor(colour);
    if (!layer.empty()) SetCurrentLayer(layer);

    const std::string path = CsvPath();
    if (path.empty()) return;
    // Written as drawings are: a new file beside it renamed over it, so a
    // read-only file, a device or a FIFO is refused and the previous list
    // stays whole whatever happens.
    std::string error;
    if (!WriteWholeFile(path, BomCsv(rows, byLine), LinkAtName::WriteThrough, &error))
        acutPrintf("\n材料表文件 " + path + " 无法写入: " + error);
    else
        acutPrintf("\n材料表已写入 " + path);
}

}  // namespace kelda
