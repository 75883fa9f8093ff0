// The material list command.
#include "bom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "acad/mfc.h"
#include "acad/win32.h"
#include "drawing/layers.h"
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

std::string SizeText(const ItemData& item) {
    if (item.bore <= 0) return "";
    std::string s = "DN" + std::to_string(item.bore);
    if (item.bore2 > 0 && item.bore2 != item.bore) s += "×" + std::to_string(item.bore2);
    return s;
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

std::vector<BomRow> BuildBomRows(const std::vector<ItemData>& items) {
    // kind, largest bore first, other bore, name, class, joint
    using Key = std::tuple<int, int, int, std::string, std::string, std::string>;
    struct Sum {
        ItemData item;
        double length = 0.0;
        long count = 0;
    };
    std::map<Key, Sum> sums;
    for (const auto& item : items) {
        if (item.kind == ItemKind::BreakLine || item.kind == ItemKind::RouteEnd) continue;
        const Key key{static_cast<int>(item.kind),
                      -item.bore,
                      -item.bore2,
                      item.name,
                      item.pressure,
                      JointText(item)};
        Sum& s = sums[key];
        s.item = item;
        s.length += item.length;
        ++s.count;
    }
    std::vector<BomRow> rows;
    for (const auto& [key, s] : sums) {
        BomRow row;
        row.seq = std::to_string(rows.size() + 1);
        row.name = s.item.name;
        row.size = SizeText(s.item);
        if (s.item.kind == ItemKind::Pipe) {
            char text[64];
            std::snprintf(text, sizeof text, "%.1f", s.length / 1000.0);
            row.quantity = text;
            row.unit = "米";
        } else {
            row.quantity = std::to_string(s.count);
            row.unit = "个";
        }
        row.remark = RemarkText(s.item);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BomRow> BuildBomRowsByLine(const std::vector<ItemData>& items) {
    // Lines in order of their numbers; "no line" after them all.
    std::map<std::pair<bool, std::string>, std::vector<ItemData>> lines;
    for (const auto& item : items) lines[{item.lineNo.empty(), item.lineNo}].push_back(item);
    std::vector<BomRow> rows;
    for (const auto& [key, members] : lines)
        for (auto& row : BuildBomRows(members)) {
            row.seq = std::to_string(rows.size() + 1);
            row.line = key.second;
            rows.push_back(std::move(row));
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
// and text of the sheet's title block, 180 wide like it.
constexpr double kColumnWidths[] = {14, 40, 32, 16, 16, 14, 48};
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

std::string CsvPath() {
    resbuf value;
    if (acedGetVar("BOMFILE", &value) == RTNORM && value.restype == RTSTR &&
        !value.resval.rstring.empty())
        return value.resval.rstring;
    CFileDialog dialog(FALSE, "csv", "材料表.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "材料表 (*.csv)|*.csv||", CWnd::FromHandle(adsw_acadMainWnd()));
    dialog.m_ofn.lpstrTitle = "保存材料表";
    if (dialog.DoModal() != IDOK) return "";
    return dialog.GetPathName();
}

}  // namespace

void MaterialListCommand() {
    const ItemCount count = CountItems();
    for (const auto& name : count.damaged)
        acutPrintf("\n组 " + name + " 的管道数据无法读取, 未计入材料表。");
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
    const std::vector<BomRow> rows =
        byLine ? BuildBomRowsByLine(count.items) : BuildBomRows(count.items);
    acedCommand({"-osnap", "off"});
    double scale = 1.0;
    bool found = false;
    if (!ReadScaleFromDrawing(scale, found) || !found) scale = 1.0;
    DrawTable(rows, at, scale, byLine);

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
