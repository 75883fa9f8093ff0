// The material list: the drawing's items summed into rows, as a table of
// lines and text in the drawing and as a CSV file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/takeoff_data.h"
#include "items.h"

namespace kelda {

/// One row of the list; every column as it is shown.
struct BomRow {
    std::string seq, name, size, material, quantity, unit, remark;
    std::string line;  // 管道号, in a list grouped by line number
};

/// The column heads 序号, 名称, 规格, 材料, 数量, 单位, 备注.
const std::vector<std::string>& BomColumns();

/// What the list takes from the data folder's files (an empty table where
/// a file is missing).
struct TakeoffData {
    std::map<int, PipeWall> walls;
    BoltingTable bolting;
    bool haveBolting = false;  // bolting.txt was read
    MaterialTable materials;
};

/// Reads the files of the data folder; false when one of them does not
/// read (after its message).
bool ReadTakeoffData(const std::string& dataFolder, TakeoffData& data, const MessageFn& show);

/// Rows of the items: pipe summed into metres (drawing units are
/// millimetres) to one decimal, everything else counted in pieces; one row
/// per name, size, class and joint; sorted by kind, then bore from the
/// largest. Break lines and route ends are drawing marks, not material.
/// Pipe is sized by outside diameter and wall, fittings and flanges by bore
/// and schedule, where the walls know the bore; materials come by class.
/// Every flanged joint adds a gasket (垫片, by bore and class) and its stud
/// bolts (螺栓, sets of a stud and two nuts, summed by size); a joint whose
/// bolting the table lacks is named in missing ("150LB DN100").
std::vector<BomRow> BuildBomRows(const std::vector<ItemData>& items, const TakeoffData& data = {},
                                 std::vector<std::string>* missing = nullptr);
/// The same grouped by line number (管道号): the rows of each line as
/// BuildBomRows makes them, lines in order, what belongs to no line last;
/// numbered through.
std::vector<BomRow> BuildBomRowsByLine(const std::vector<ItemData>& items,
                                       const TakeoffData& data = {},
                                       std::vector<std::string>* missing = nullptr);

/// The list as CSV: UTF-8 with a byte-order mark, a head line, CRLF line ends.
/// byLine: a column 管道号 after 序号.
std::string BomCsv(const std::vector<BomRow>& rows, bool byLine = false);

/// The cailiao command.
void MaterialListCommand();

}  // namespace kelda
