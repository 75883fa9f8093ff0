// The sheet frames a0 to a4 as the build draws them (in millimetres at
// 1:1, the frame's origin at the trimmed sheet's lower left corner): the
// sheet sizes, the border and the title block with its cells. The
// new-drawing command inserts a frame enlarged by N; the title block
// command fills the cells.
#pragma once

#include <string_view>

namespace kelda::frames {

struct Sheet {
    const char* name;      // the frame's file and block name
    double width, height;  // trimmed size
    double margin;         // border margin on the three free sides
};

// Sizes after ISO 216; A4 stands upright, the others lie across.
inline constexpr Sheet kSheets[] = {
    {"a0", 1189, 841, 10}, {"a1", 841, 594, 10}, {"a2", 594, 420, 10},
    {"a3", 420, 297, 5},   {"a4", 210, 297, 5},
};
inline constexpr double kBinding = 25;  // margin on the binding side (left)

// The title block, 180 x 40 in the lower right corner of the border: four
// rows of 10; columns of 20, 40, 20 and 20 (names and values twice), the
// title cell of 80 x 40 on the right.
inline constexpr double kBlockWidth = 180, kBlockHeight = 40, kRowHeight = 10;
inline constexpr double kColumnEdges[] = {0, 20, 60, 80, 100};
inline constexpr double kTitleTextHeight = 7;
inline constexpr double kCellTextHeight = 3.5;

/// The cell's words, rows from the bottom: the people in the first column,
/// the sheet's data in the third; their values go in the column beside.
inline constexpr const char* kPeople[] = {"审核", "校核", "设计", "制图"};
inline constexpr const char* kSheetData[] = {"张次", "日期", "图号", "比例"};
inline constexpr const char* kTitle = "工艺管道图";

/// The sheet of a frame's block name (a1, A1); null for any other.
inline const Sheet* FindSheet(std::string_view block) {
    for (const auto& s : kSheets) {
        if (block.size() != 2) continue;
        const char c = block[0] == 'A' ? 'a' : block[0];
        if (c == s.name[0] && block[1] == s.name[1]) return &s;
    }
    return nullptr;
}

/// The title block's lower left corner on the frame.
inline constexpr double BlockLeft(const Sheet& s) { return s.width - s.margin - kBlockWidth; }
inline constexpr double BlockBottom(const Sheet& s) { return s.margin; }

}  // namespace kelda::frames
