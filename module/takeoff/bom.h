// The material list: the drawing's items summed into rows, as a table of
// lines and text in the drawing and as a CSV file.
#pragma once

#include <string>
#include <vector>

#include "items.h"

namespace kelda {

/// One row of the list; every column as it is shown.
struct BomRow {
    std::string seq, name, size, material, quantity, unit, remark;
    std::string line;  // 管道号, in a list grouped by line number
};

/// The column heads 序号, 名称, 规格, 材料, 数量, 单位, 备注.
const std::vector<std::string>& BomColumns();

/// Rows of the items: pipe summed into metres (drawing units are
/// millimetres) to one decimal, everything else counted in pieces; one row
/// per name, size, class and joint; sorted by kind, then bore from the
/// largest. Break lines and route ends are drawing marks, not material.
std::vector<BomRow> BuildBomRows(const std::vector<ItemData>& items);
/// The same grouped by line number (管道号): the rows of each line as
/// BuildBomRows makes them, lines in order, what belongs to no line last;
/// numbered through.
std::vector<BomRow> BuildBomRowsByLine(const std::vector<ItemData>& items);

/// The list as CSV: UTF-8 with a byte-order mark, a head line, CRLF line ends.
/// byLine: a column 管道号 after 序号.
std::string BomCsv(const std::vector<BomRow>& rows, bool byLine = false);

/// The cailiao command.
void MaterialListCommand();

}  // namespace kelda
