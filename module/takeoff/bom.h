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
};

/// The column heads 序号, 名称, 规格, 材料, 数量, 单位, 备注.
const std::vector<std::string>& BomColumns();

/// Rows of the items: pipe summed into metres (drawing units are
/// millimetres) to one decimal, everything else counted in pieces; one row
/// per name, size, class and joint; sorted by kind, then bore from the
/// largest. Break lines and route ends are drawing marks, not material.
std::vector<BomRow> BuildBomRows(const std::vector<ItemData>& items);

/// The list as CSV: UTF-8 with a byte-order mark, a head line, CRLF line ends.
std::string BomCsv(const std::vector<BomRow>& rows);

/// The cailiao command.
void MaterialListCommand();

}  // namespace kelda
