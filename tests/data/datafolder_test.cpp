#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "achost/host.h"
#include "dimfile.h"

namespace kelda {
namespace {

std::string DataFolderFor(const std::string& programPath) {
    host::Host::Options options;
    options.programPath = programPath;
    host::Host running(std::make_unique<host::ScriptInput>("test", ""), options);
    return DataFolder();
}

TEST(DataFolderPath, IsVelmoBesideTheHostProgram) {
    EXPECT_EQ(DataFolderFor("/opt/cad/cadhost"), "/opt/cad/velmo/");
}

TEST(DataFolderPath, LongProgramPathIsKeptWhole) {
    const std::string folder = "/opt/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/";
    EXPECT_EQ(DataFolderFor(folder + "cadhost"), folder + "velmo/");
}

TEST(DataFolderPath, ProgramNameWithoutFolder) { EXPECT_EQ(DataFolderFor("cadhost"), "velmo/"); }

}  // namespace
}  // namespace kelda
