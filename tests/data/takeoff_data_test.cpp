// The bore list and the material list's data files: what reads, and the
// line a faulty file is named with.
#include "takeoff_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"

namespace kelda {
namespace {

using test::Messages;
using test::TempFolder;

TEST(TakeoffData, AMissingFileIsNoFaultAndLeavesTheTablesAsTheyWere) {
    TempFolder dir;
    Messages m;
    std::vector<std::string> bores{"keep"};
    std::map<int, PipeWall> walls;
    BoltingTable bolting;
    MaterialTable materials;
    EXPECT_EQ(ReadBoreList(dir.Folder(), bores, m.Fn()), DataRead::Missing);
    EXPECT_EQ(ReadPipeWalls(dir.Folder(), walls, m.Fn()), DataRead::Missing);
    EXPECT_EQ(ReadBolting(dir.Folder(), bolting, m.Fn()), DataRead::Missing);
    EXPECT_EQ(ReadMaterials(dir.Folder(), materials, m.Fn()), DataRead::Missing);
    EXPECT_EQ(bores, std::vector<std::string>{"keep"});
    EXPECT_TRUE(m.shown.empty());
}

// Comments, blank lines, a byte-order mark, CRLF ends and tabs; the bores
// keep the file's order.
TEST(TakeoffData, RecordsReadInTheFilesOrderAroundCommentsAndBlankLines) {
    TempFolder dir;
    dir.Write("bores.txt", "\xEF\xBB\xBF# bores\r\n100\r\n\r\n  # 65\r\n\t80 \r\n600\r\n");
    dir.Write("pipewall.txt", "# DN OD wall\n100\t114.3 6.02 STD\n65 73.0 5.16 STD\n");
    dir.Write("bolting.txt",
              "# class DN n in thread L\n150LB 100 8 5/8 M16 90\n"
              "300LB 300 16 1-1/8 M30 170\n");
    dir.Write("material.txt",
              "# class part material\n150LB 管子  A106 Gr.B \n"
              "150LB 垫片 304/石墨缠绕垫\n");
    Messages m;
    std::vector<std::string> bores;
    EXPECT_EQ(ReadBoreList(dir.Folder(), bores, m.Fn()), DataRead::Read);
    EXPECT_EQ(bores, (std::vector<std::string>{"100", "80", "600"}));

    std::map<int, PipeWall> walls;
    ASSERT_EQ(ReadPipeWalls(dir.Folder(), walls, m.Fn()), DataRead::Read);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[100].od, "114.3");
    EXPECT_EQ(walls[100].wall, "6.02");
    EXPECT_EQ(walls[65].od, "73.0");  // as the file writes it
    EXPECT_EQ(walls[65].schedule, "STD");

    BoltingTable bolting;
    ASSERT_EQ(ReadBolting(dir.Folder(), bolting, m.Fn()), DataRead::Read);
    const Bolting& b = bolting.at({"300LB", 300});
    EXPECT_EQ(b.count, 16);
    EXPECT_EQ(b.inches, "1-1/8");
    EXPECT_EQ(b.thread, "M30");
    EXPECT_EQ(b.length, 170);

    MaterialTable materials;
    ASSERT_EQ(ReadMaterials(dir.Folder(), materials, m.Fn()), DataRead::Read);
    EXPECT_EQ(materials.at({"150LB", "管子"}), "A106 Gr.B");  // spaces inside kept
    EXPECT_EQ(materials.at({"150LB", "垫片"}), "304/石墨缠绕垫");
    EXPECT_TRUE(m.shown.empty()) << m.shown.front();
}

struct FaultCase {
    const char* name;
    const char* file;
    std::string content;
    std::string message;  // after "文件" + path
};

std::string NameOf(const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; }

class TakeoffDataFaults : public ::testing::TestWithParam<FaultCase> {};

// One message naming the file and the line; nothing is kept.
TEST_P(TakeoffDataFaults, AreNamedWithTheirLine) {
    const FaultCase& c = GetParam();
    TempFolder dir;
    dir.Write(c.file, c.content);
    Messages m;
    std::vector<std::string> bores{"keep"};
    std::map<int, PipeWall> walls;
    BoltingTable bolting;
    MaterialTable materials;
    const std::string file = c.file;
    const DataRead read = file == "bores.txt"      ? ReadBoreList(dir.Folder(), bores, m.Fn())
                          : file == "pipewall.txt" ? ReadPipeWalls(dir.Folder(), walls, m.Fn())
                          : file == "bolting.txt"  ? ReadBolting(dir.Folder(), bolting, m.Fn())
                                                   : ReadMaterials(dir.Folder(), materials, m.Fn());
    EXPECT_EQ(read, DataRead::Faulty);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0], "文件" + dir.Folder() + file + c.message);
    EXPECT_EQ(bores, std::vector<std::string>{"keep"});
    EXPECT_TRUE(walls.empty());
    EXPECT_TRUE(bolting.empty());
    EXPECT_TRUE(materials.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TakeoffDataFaults,
    ::testing::Values(
        FaultCase{"bore_not_a_number", "bores.txt", "# x\n100\nDN80\n", "第3行的口径不是数字!"},
        FaultCase{"bore_with_leading_zero", "bores.txt", "080\n", "第1行的口径不是数字!"},
        FaultCase{"bore_with_a_point", "bores.txt", "80.0\n", "第1行的口径不是数字!"},
        FaultCase{"two_bores_a_line", "bores.txt", "80 100\n", "第1行只能写一个口径!"},
        FaultCase{"bore_twice", "bores.txt", "80\n100\n80\n", "第3行的口径与第1行重复!"},
        FaultCase{"wall_short", "pipewall.txt", "100 114.3 6.02\n", "第1行的数据不全!"},
        FaultCase{"wall_long", "pipewall.txt", "100 114.3 6.02 STD x\n", "第1行的数据太多!"},
        FaultCase{"wall_od_text", "pipewall.txt", "100 1e3 6.02 STD\n", "第1行的外径不是数字!"},
        FaultCase{"wall_negative", "pipewall.txt", "100 114.3 -6 STD\n", "第1行的壁厚不是数字!"},
        FaultCase{"wall_zero", "pipewall.txt", "100 114.3 0 STD\n", "第1行的壁厚不是数字!"},
        FaultCase{"wall_twice", "pipewall.txt", "100 114.3 6.02 STD\n100 114.3 8.56 80\n",
                  "第2行的口径与第1行重复!"},
        FaultCase{"bolting_inches", "bolting.txt", "150LB 100 8 0.625 M16 90\n",
                  "第1行的螺栓直径(英寸)写法不对!"},
        FaultCase{"bolting_thread", "bolting.txt", "150LB 100 8 5/8 16 90\n",
                  "第1行的螺纹规格应写成M16这样!"},
        FaultCase{"bolting_count", "bolting.txt", "150LB 100 0 5/8 M16 90\n",
                  "第1行的螺栓数量不是数字!"},
        FaultCase{"bolting_length", "bolting.txt", "150LB 100 8 5/8 M16 90.5\n",
                  "第1行的螺栓长度不是数字!"},
        FaultCase{"bolting_twice", "bolting.txt",
                  "150LB 100 8 5/8 M16 90\n300LB 100 8 3/4 M20 115\n150LB 100 8 5/8 M16 95\n",
                  "第3行的压力等级和口径与第1行重复!"},
        FaultCase{"material_short", "material.txt", "150LB 管子\n", "第1行的数据不全!"},
        FaultCase{"material_unknown_part", "material.txt", "150LB 管子 A106\n150LB 支架 Q235\n",
                  "第2行的支架不是管子、管件、法兰、阀门、螺栓、螺母、垫片之一!"},
        FaultCase{"material_twice", "material.txt", "150LB 法兰 A105\n150LB 法兰 A350 LF2\n",
                  "第2行的压力等级和项目与第1行重复!"}),
    NameOf);

}  // namespace
}  // namespace kelda
