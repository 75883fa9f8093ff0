// From the distribution to a drawing: setup.exe installs the add-on into a
// fresh host folder, the host started from there loads it through acad.rx,
// loads its menu and draws a short route.
#include "installer_fixture.h"
#include "resources/resource.h"

namespace teshin::test {
namespace {

using InstallerEndToEnd = InstallerFolders;

const fs::path kDist = TESHIN_DIST_DIR;

/// How many entities of the DXF text's ENTITIES section lie on layer.
int EntitiesOnLayer(const std::string& dxf, const std::string& layer) {
    std::istringstream in(dxf);
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    std::string code, value;
    bool inEntities = false, sectionName = false;
    int count = 0;
    while (std::getline(in, code) && std::getline(in, value)) {
        code = trim(code);
        value = trim(value);
        if (code == "0" && value == "SECTION") {
            sectionName = true;
            continue;
        }
        if (sectionName && code == "2") inEntities = value == "ENTITIES";
        sectionName = false;
        if (code == "0" && value == "ENDSEC") inEntities = false;
        if (inEntities && code == "8" && value == layer) ++count;
    }
    return count;
}

TEST_F(InstallerEndToEnd, InstalledAddOnDrawsARouteOnItsLayer) {
    for (const auto& name : DistributionFiles())
        ASSERT_TRUE(fs::exists(kDist / name)) << name << " not in " << kDist;
    ASSERT_TRUE(fs::exists(kDist / "libacdialog.so"));
    const fs::path real = root / "acad";
    ASSERT_TRUE(MakeRealHost(real));

    const fs::path install = WriteScript(root / "install.scr", InstallInto(real));
    const ProcessResult setup = RunProgram({(kDist / "setup.exe").string(), install.string()});
    ASSERT_EQ(setup.status, 0) << setup.out << setup.err;
    ASSERT_NE(setup.out.find(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")),
              std::string::npos)
        << setup.out;

    // velmo, then KELDA: bore 100, start, scale 1:100 for the new drawing,
    // a leg from (0,0) to (1000,0) bending north, Esc.
    const fs::path route =
        WriteScript(root / "route.scr",
                    {"velmo", "KELDA", Select(kelda::IDC_KELDA_BORE, "100"),
                     Click(kelda::IDC_KELDA_START), Type(kelda::IDC_INPUTSCALE_SCALE, "100"),
                     Click(IDOK), "0,0", "1000,0", "1000,500", "ESC"});
    const fs::path drawing = real / "route.dxf";
    const ProcessResult cad = RunProgram(
        {(real / "acad.exe").string(), "--save", drawing.string(), route.string()}, {}, root);
    EXPECT_EQ(cad.status, 0) << cad.out << cad.err;
    EXPECT_EQ(cad.out.find("***"), std::string::npos) << cad.out;
    EXPECT_NE(cad.out.find((real / "support" / "velmo.mnu").string()), std::string::npos)
        << "the menu comes from the host's support folder\n"
        << cad.out;
    EXPECT_NE(cad.out.find(ui::dialog(kelda::IDD_KELDA)), std::string::npos) << cad.out;
    ASSERT_TRUE(fs::exists(drawing)) << cad.out << cad.err;
    EXPECT_GT(EntitiesOnLayer(ReadBytes(drawing), "kdpipe"), 0);

    const ProcessResult again = RunProgram({(kDist / "setup.exe").string(), install.string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadBytes(real / "acad.rx"), EntryFor(real)) << "the module is listed once";
}

// The same from an installed host: cmake --install lays out the host folder
// in lib/cadhost/ (the host program also as acad.exe) and the distribution
// in share/kelda/, without the add-on; setup.exe from there installs it
// into that host folder, and the host started there draws with it.
TEST_F(InstallerEndToEnd, SetupFromTheInstalledDistributionIntoTheInstalledHost) {
    const fs::path prefix = root / "usr";
    for (const char* component : {"host", "dist"}) {
        const ProcessResult install =
            RunProgram({KELDA_CMAKE, "--install", KELDA_BUILD_DIR, "--prefix", prefix.string(),
                        "--component", component});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }
    const fs::path hostDir = prefix / "lib" / "cadhost";
    ASSERT_TRUE(fs::exists(hostDir / "acad.exe"));
    ASSERT_FALSE(fs::exists(hostDir / "acad.rx")) << "the add-on is not installed yet";

    const fs::path install = WriteScript(root / "install.scr", InstallInto(hostDir));
    const ProcessResult setup =
        RunProgram({(prefix / "share" / "kelda" / "setup.exe").string(), install.string()});
    ASSERT_EQ(setup.status, 0) << setup.out << setup.err;
    ASSERT_NE(setup.out.find(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")),
              std::string::npos)
        << setup.out;
    EXPECT_TRUE(fs::exists(hostDir / "velmo" / "kelda.arx"));

    const fs::path route =
        WriteScript(root / "route.scr",
                    {"velmo", "KELDA", Select(kelda::IDC_KELDA_BORE, "100"),
                     Click(kelda::IDC_KELDA_START), Type(kelda::IDC_INPUTSCALE_SCALE, "100"),
                     Click(IDOK), "0,0", "1000,0", "1000,500", "ESC"});
    const fs::path drawing = root / "route.dxf";
    const ProcessResult cad = RunProgram(
        {(prefix / "bin" / "cadhost").string(), "--save", drawing.string(), route.string()}, {},
        root);
    EXPECT_EQ(cad.status, 0) << cad.out << cad.err;
    EXPECT_EQ(cad.out.find("***"), std::string::npos) << cad.out;
    EXPECT_NE(cad.out.find((hostDir / "support" / "velmo.mnu").string()), std::string::npos)
        << cad.out;
    ASSERT_TRUE(fs::exists(drawing)) << cad.out << cad.err;
    EXPECT_GT(EntitiesOnLayer(ReadBytes(drawing), "kdpipe"), 0);
}

}  // namespace
}  // namespace teshin::test
