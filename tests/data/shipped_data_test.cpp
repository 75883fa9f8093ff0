// Every row and every tee pair shipped in data/ must read cleanly, the way the
// routing loop and the fitting dialog ask for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dimfile.h"
#include "takeoff_data.h"
#include "teefile.h"

namespace kelda {
namespace {

const std::string kDataFolder = KELDA_SHIPPED_DATA_DIR;

// The bores the main dialog offers, in order.
const std::vector<std::string> kStdBores = {
    "6",    "8",    "10",   "15",   "20",   "25",   "32",   "40",   "50",   "65",   "80",   "100",
    "125",  "150",  "200",  "250",  "300",  "350",  "400",  "450",  "500",  "550",  "600",  "650",
    "700",  "750",  "800",  "850",  "900",  "950",  "1000", "1100", "1200", "1300", "1400", "1500",
    "1600", "1700", "1800", "1900", "2000", "2200", "2400", "2600", "2800", "3000", "3200", "3400"};

const char* const kClasses[] = {"150LB", "300LB", "600LB"};

std::vector<std::string> Lines(const std::string& fileName) {
    std::ifstream in(kDataFolder + fileName, std::ios::binary);
    EXPECT_TRUE(in) << fileName;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The bore keys of a pressure-class file, in file order.
std::vector<std::string> ListedBores(const std::string& fileName) {
    std::vector<std::string> bores;
    const std::vector<std::string> lines = Lines(fileName);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        std::string key;
        if (row >> key) bores.push_back(key);
    }
    return bores;
}

std::string FileName(const std::string& pressure) {
    std::string name = pressure + ".txt";
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return name;
}

std::size_t StdIndex(const std::string& bore) {
    return static_cast<std::size_t>(std::find(kStdBores.begin(), kStdBores.end(), bore) -
                                    kStdBores.begin());
}

TEST(DataShipped, FilesShipInLowerCaseWithAShortHeader) {
    for (const std::string name : {"150lb.txt", "300lb.txt", "600lb.txt", "tee.txt"}) {
        const std::vector<std::string> lines = Lines(name);
        ASSERT_GE(lines.size(), 2u) << name;
        // Line 1 must fit one buffer with its newline, or its rest would be
        // read as a data line.
        EXPECT_LE(lines[0].size(), 498u) << name;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 498u) << name;
            EXPECT_EQ(line.find('\r'), std::string::npos) << name;
        }
    }
}

TEST(DataShipped, EveryClassListsTheSameStandardBoresOnce) {
    const std::vector<std::string> bores = ListedBores("150lb.txt");
    ASSERT_FALSE(bores.empty());
    for (const char* pressure : kClasses) {
        const std::vector<std::string> listed = ListedBores(FileName(pressure));
        EXPECT_EQ(listed, bores) << pressure;
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
            << pressure;
        for (const std::string& bore : listed)
            EXPECT_LT(StdIndex(bore), kStdBores.size()) << pressure << " " << bore;
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const auto& x, const auto& y) {
            return StdIndex(x) < StdIndex(y);
        })) << pressure;
    }
}

TEST(DataShipped, EveryRowReadsWithoutAMessage) {
    for (const char* pressure : kClasses) {
        for (const std::string& bore : ListedBores(FileName(pressure))) {
            std::vector<std::string> shown;
            const MessageFn show = [&](const std::string& m) { shown.push_back(m); };
            DimValues row{};
            row.fill(-1);
            EXPECT_TRUE(ReadDimRow(kDataFolder, pressure, bore, row, show))
                << pressure << " " << bore;
            EXPECT_NE(row[16], -1) << pressure << " " << bore << ": no cap length";
            DimValues nozzleRow{};
            EXPECT_TRUE(ReadNozzleDimRow(kDataFolder, pressure, bore, nozzleRow, show));
            EXPECT_EQ(nozzleRow, row);
            EXPECT_TRUE(shown.empty()) << pressure << " " << bore << ": " << shown.front();
        }
    }
}

TEST(DataShipped, EveryTeeTheFittingDialogOffersIsThere) {
    const std::vector<std::string> bores = ListedBores("150lb.txt");
    const std::set<std::string> listed(bores.begin(), bores.end());
    for (const std::string& bore : bores) {
        const std::size_t at = StdIndex(bore);
        // List B: the bore and the next smaller; list C: the bore and up to
        // four larger.
        std::vector<std::string> others;
        if (at > 0) others.push_back(kStdBores[at - 1]);
        for (std::size_t i = at; i < std::min(at + 5, kStdBores.size()); ++i)
            others.push_back(kStdBores[i]);

        for (const std::string& other : others) {
            if (!listed.count(other)) continue;  // the route cannot read that row anyway
            const int a = std::stoi(bore);
            const int b = std::stoi(other);
            std::vector<std::string> shown;
            const MessageFn show = [&](const std::string& m) { shown.push_back(m); };
            const TeeValues tee = LookupTee(kDataFolder, a, b, show);
            EXPECT_TRUE(tee.ok) << bore << " with " << other;
            EXPECT_NE(LookupTeeBranch(kDataFolder, a, other, show), 0) << bore << " with " << other;
            EXPECT_TRUE(shown.empty()) << bore << " with " << other << ": " << shown.front();

            // The branch end must stand clear of the run pipe and the run ends
            // clear of the branch pipe; an outlet is never longer than the run.
            DimValues mainRow{}, branchRow{};
            ASSERT_TRUE(
                ReadDimRow(kDataFolder, "150LB", std::to_string(std::max(a, b)), mainRow, show));
            ASSERT_TRUE(
                ReadDimRow(kDataFolder, "150LB", std::to_string(std::min(a, b)), branchRow, show));
            EXPECT_GT(tee.branch, mainRow[0]) << bore << " with " << other;
            EXPECT_GT(tee.run, branchRow[0]) << bore << " with " << other;
            EXPECT_LE(tee.branch, tee.run) << bore << " with " << other;
        }
    }
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// The material list's files read whole and hold a row for every class and
// bore the dimension files do.
TEST(DataShippedTakeoff, EveryClassAndBoreHasItsWallBoltingAndMaterials) {
    std::vector<std::string> shown;
    const MessageFn show = [&](const std::string& m) { shown.push_back(m); };
    std::map<int, PipeWall> walls;
    BoltingTable bolting;
    MaterialTable materials;
    ASSERT_EQ(ReadPipeWalls(kDataFolder, walls, show), DataRead::Read);
    ASSERT_EQ(ReadBolting(kDataFolder, bolting, show), DataRead::Read);
    ASSERT_EQ(ReadMaterials(kDataFolder, materials, show), DataRead::Read);
    for (const char* pressure : kClasses) {
        for (const char* part : kMaterialParts)
            EXPECT_FALSE((materials[{pressure, part}].empty())) << pressure << " " << part;
        for (const std::string& bore : ListedBores(FileName(pressure))) {
            const int dn = std::stoi(bore);
            ASSERT_TRUE(walls.count(dn)) << bore;
            EXPECT_TRUE(bolting.count({pressure, dn})) << pressure << " " << bore;
            // The outside diameter is the dimension file's column 2.
            DimValues row{};
            ASSERT_TRUE(ReadDimRow(kDataFolder, pressure, bore, row, show));
            EXPECT_DOUBLE_EQ(std::stod(walls[dn].od), 2 * row[0]) << pressure << " " << bore;
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// Spot values of the standards the files' header lines cite.
TEST(DataShippedTakeoff, ValuesAreTheStandards) {
    std::map<int, PipeWall> walls;
    ASSERT_EQ(ReadPipeWalls(kDataFolder, walls, nullptr), DataRead::Read);
    // ASME B36.10M standard wall (mm).
    const struct {
        int dn;
        const char *od, *wall;
    } pipes[] = {{15, "21.3", "2.77"},   {50, "60.3", "3.91"},   {100, "114.3", "6.02"},
                 {150, "168.3", "7.11"}, {300, "323.8", "9.53"}, {600, "610", "9.53"}};
    for (const auto& p : pipes) {
        EXPECT_EQ(walls[p.dn].od, p.od) << p.dn;
        EXPECT_EQ(walls[p.dn].wall, p.wall) << p.dn;
        EXPECT_EQ(walls[p.dn].schedule, "STD") << p.dn;
    }

    BoltingTable bolting;
    ASSERT_EQ(ReadBolting(kDataFolder, bolting, nullptr), DataRead::Read);
    // ASME B16.5 stud bolts per joint: number, diameter, raised-face length.
    const struct {
        const char* pressure;
        int dn, count;
        const char *inches, *thread;
        int length;
    } studs[] = {
        {"150LB", 15, 4, "1/2", "M14", 55},      {"150LB", 80, 4, "5/8", "M16", 90},
        {"150LB", 100, 8, "5/8", "M16", 90},     {"150LB", 250, 12, "7/8", "M24", 115},
        {"150LB", 600, 20, "1-1/4", "M33", 170}, {"300LB", 50, 8, "5/8", "M16", 90},
        {"300LB", 100, 8, "3/4", "M20", 115},    {"300LB", 250, 16, "1", "M27", 160},
        {"300LB", 600, 24, "1-1/2", "M39", 230}, {"600LB", 15, 4, "1/2", "M14", 75},
        {"600LB", 100, 8, "7/8", "M24", 145},    {"600LB", 300, 20, "1-1/4", "M33", 220},
        {"600LB", 600, 24, "1-7/8", "M48", 330},
    };
    for (const auto& s : studs) {
        const auto at = bolting.find({s.pressure, s.dn});
        ASSERT_NE(at, bolting.end()) << s.pressure << " " << s.dn;
        EXPECT_EQ(at->second.count, s.count) << s.pressure << " " << s.dn;
        EXPECT_EQ(at->second.inches, s.inches) << s.pressure << " " << s.dn;
        EXPECT_EQ(at->second.thread, s.thread) << s.pressure << " " << s.dn;
        EXPECT_EQ(at->second.length, s.length) << s.pressure << " " << s.dn;
    }
}

// The shipped bore list is all comments: the dialog keeps its own list
// until the user takes the "#" off; every bore of the dimension files is
// there to switch on, in their order.
TEST(DataShippedTakeoff, TheBoreListShipsSwitchedOffWithEveryBore) {
    std::vector<std::string> bores;
    std::vector<std::string> shown;
    EXPECT_EQ(ReadBoreList(kDataFolder, bores, [&](const std::string& m) { shown.push_back(m); }),
              DataRead::Read);
    EXPECT_TRUE(bores.empty());
    EXPECT_TRUE(shown.empty());
    std::vector<std::string> commented;
    for (const std::string& line : Lines("bores.txt"))
        if (line.size() > 1 && line[0] == '#' && line[1] >= '0' && line[1] <= '9')
            commented.push_back(line.substr(1));
    EXPECT_EQ(commented, ListedBores("150lb.txt"));
}

}  // namespace
}  // namespace kelda
