// The data files of the material list and of the bore list, beside the
// dimension files in the data folder. Each is plain text, one record a line,
// its fields separated by spaces or tabs; blank lines and lines whose first
// character that is not a space is "#" are comments. A file that is not
// there is no fault (what it would give is left out); a line that does not
// read is reported naming the file and the line, and the file is not used.
//
//   bores.txt     one bore text a line: the bores the routing dialog offers
//   pipewall.txt  DN, outside diameter, wall (mm), schedule: 100 114.3 6.02 STD
//   bolting.txt   class, DN, studs, diameter (in), thread, length (mm):
//                 150LB 100 8 5/8 M16 90
//   material.txt  class, part, material: 150LB 管子 A106 Gr.B (the material
//                 is the rest of the line, spaces and all)
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dimfile.h"

namespace kelda {

inline constexpr const char* kBoreListFile = "bores.txt";
inline constexpr const char* kPipeWallFile = "pipewall.txt";
inline constexpr const char* kBoltingFile = "bolting.txt";
inline constexpr const char* kMaterialFile = "material.txt";

/// How reading one of these files went.
enum class DataRead {
    Missing,  // no such file: nothing read, nothing said
    Read,     // read whole
    Faulty,   // a line did not read: one message shown, nothing kept
};

/// The bores of bores.txt in the file's order. Each is a whole number of
/// millimetres written plainly (no sign, point or leading zero), alone on
/// its line; the same bore twice is a fault.
DataRead ReadBoreList(const std::string& dataFolder, std::vector<std::string>& bores,
                      const MessageFn& show);

/// A pipe's outside diameter and wall as the file writes them, and its schedule.
struct PipeWall {
    std::string od, wall, schedule;
};
DataRead ReadPipeWalls(const std::string& dataFolder, std::map<int, PipeWall>& walls,
                       const MessageFn& show);

/// The stud bolts of one flanged joint: how many, their diameter in inches
/// as the standard writes it (5/8, 1-1/8), the metric thread bought for it
/// (M16) and the length in millimetres.
struct Bolting {
    int count = 0;
    std::string inches, thread;
    int length = 0;
};
/// By class and bore.
using BoltingTable = std::map<std::pair<std::string, int>, Bolting>;
DataRead ReadBolting(const std::string& dataFolder, BoltingTable& table, const MessageFn& show);

/// The parts a material is given for, as material.txt names them.
inline constexpr const char* kMaterialParts[] = {"管子", "管件", "法兰", "阀门",
                                                 "螺栓", "螺母", "垫片"};
/// By class and part.
using MaterialTable = std::map<std::pair<std::string, std::string>, std::string>;
DataRead ReadMaterials(const std::string& dataFolder, MaterialTable& table, const MessageFn& show);

}  // namespace kelda
