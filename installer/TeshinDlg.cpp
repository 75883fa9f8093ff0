#include "TeshinDlg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "LoadList.h"
#include "TeshinAboutDlg.h"
#include "acad/win32.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {
const char* const kCaption = "Ductora";
const std::string kSep(1, kPathSeparator);
}  // namespace

const char* const CTeshinDlg::kDistributionFiles[7] = {
    "kelda.arx", "setup.exe", "150lb.txt", "300lb.txt", "600lb.txt", "tee.txt", "velmo.mnu",
};

const char* const CTeshinDlg::kOptionalFiles[4] = {
    "pipewall.txt",
    "bolting.txt",
    "material.txt",
    "bores.txt",
};

namespace {

bool IsInside(const fs::path& folder, const fs::path& path) {
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    (void)p;
    return f == folder.end();
}

/// Where a symbolic link finally leads, whether or not that exists.
fs::path LinkTarget(fs::path link) {
    std::error_code ec;
    for (int i = 0; i < 40 && fs::is_symlink(fs::symlink_status(link, ec)); ++i) {
        const fs::path to = fs::read_symlink(link, ec);
        if (ec) break;
        link = to.is_absolute() ? to : link.parent_path() / to;
    }
    return fs::weakly_canonical(link, ec);
}

/// The first symbolic link on the way from hostDir to one of places (each
/// inside hostDir) that leads outside hostDir, or "" when there is none.
std::string LinkLeadingOutside(const std::string& hostDir, const std::vector<std::string>& places) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(hostDir, ec);
    if (ec) return {};
    for (const auto& place : places) {
        fs::path at(hostDir);
        for (const auto& part : fs::path(place).lexically_relative(hostDir)) {
            at /= part;
            if (!fs::is_symlink(fs::symlink_status(at, ec))) continue;
            const fs::path target = LinkTarget(at);
            if (target.empty() || !IsInside(root, target)) return at.string();
        }
    }
    return {};
}

/// The whole of a file read, or nullopt when it cannot be (no regular file,
/// or larger than a data file is read).
std::optional<std::string> ReadWhole(const std::string& path) {
    const FilePtr file = OpenFile(path, "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 16);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;)
        bytes.append(buffer.data(), n);
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

/// Whether a data file installed before is to stay: it reads as a file
/// and differs from the one shipped, so the user may have edited it. What
/// is no file there (a folder, a device) is copied over as before, which
/// refuses it.
bool KeepsInstalled(const std::string& shipped, const std::string& installed) {
    if (!FileExists(installed)) return false;
    const auto b = ReadWhole(installed);
    if (!b) return false;
    const auto a = ReadWhole(shipped);
    return !a || *a != *b;
}

}  // namespace

const char* const CTeshinDlg::kNewSuffix = ".new";

bool IsAcadProgramPath(const std::string& path) {
    return path.find(kSep + "acad.exe") != std::string::npos;
}

CTeshinDlg::CTeshinDlg(CWnd* parent) : CDialog(IDD_TESHIN_DIALOG, parent) {
    MapClicked(IDC_BROWSE, &CTeshinDlg::OnBrowse);
    MapClicked(IDC_INSTALL, &CTeshinDlg::OnInstall);
    MapClicked(IDOK, &CTeshinDlg::OnExit);
}

BOOL CTeshinDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::string about = AfxLoadString(IDS_ABOUTBOX);
    if (!about.empty()) {
        AppendSystemMenu("", 0);
        AppendSystemMenu(about, IDM_ABOUTBOX);
    }
    SetIcon(IDR_MAINFRAME, TRUE);
    SetIcon(IDR_MAINFRAME, FALSE);
    return TRUE;
}

void CTeshinDlg::OnSysCommand(UINT id, std::intptr_t lParam) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CTeshinAboutDlg about(this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

BOOL CTeshinDlg::PreTranslateMessage(MSG* msg) {
    // Enter and Esc never end the installer: only its buttons do.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CTeshinDlg::Report(const std::string& text) { MessageBox(text, kCaption, MB_OK); }

void CTeshinDlg::OnExit() { EndDialog(IDOK); }

void CTeshinDlg::OnBrowse() {
    CFileDialog dlg(TRUE, "exe", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "exe文件|acad.exe||", this);
    // A cancelled dialog leaves the earlier choice, which is checked again.
    const CString chosen = dlg.DoModal() == IDOK ? dlg.GetPathName() : m_acadPath;
    if (!IsAcadProgramPath(chosen)) {
        // A refused path is not kept: 开始安装 still installs where the
        // edit box shows, if an earlier choice was accepted.
        Report("必须选择acad.exe文件!");
        return;
    }
    m_acadPath = chosen;
    if (CWnd* install = GetDlgItem(IDC_INSTALL)) install->EnableWindow(TRUE);
    SetDlgItemText(IDC_ACADPATH, m_acadPath);
}

std::vector<CTeshinDlg::OptionalCopy> CTeshinDlg::PlanOptionalCopies(const std::string& srcDir,
                                                                     const std::string& dataDir) {
    std::vector<OptionalCopy> plan;
    for (const char* name : kOptionalFiles) {
        if (!FileExists(srcDir + name)) continue;
        const bool keep = KeepsInstalled(srcDir + name, dataDir + kSep + name);
        plan.push_back({name, keep ? name + std::string(kNewSuffix) : name});
    }
    return plan;
}

void CTeshinDlg::OnInstall() {
    if (!IsAcadProgramPath(m_acadPath)) return;  // the button is enabled only after a choice
    const std::string acadDir = m_acadPath.substr(0, m_acadPath.find_last_of(kPathSeparator));
    const std::string dataDir = acadDir + kSep + "velmo";
    const std::string program = GetModuleFileName(nullptr);
    const auto lastSep = program.find_last_of(kPathSeparator);
    const std::string srcDir =
        lastSep == std::string::npos ? std::string() : program.substr(0, lastSep + 1);
    const std::string supportDir = acadDir + kSep + "support" + kSep;

    // A data file the user may have edited stays; the new one goes beside it.
    const std::vector<OptionalCopy> optional = PlanOptionalCopies(srcDir, dataDir);

    // Nothing is written through a link that leads out of the host folder.
    std::vector<std::string> places{dataDir, acadDir + kSep + "acad.rx", supportDir + "velmo.mnu"};
    for (const char* name : kDistributionFiles) places.push_back(dataDir + kSep + name);
    for (const auto& copy : optional) places.push_back(dataDir + kSep + copy.to);
    const std::string link = LinkLeadingOutside(acadDir, places);
    if (!link.empty()) {
        Report("无法安装:" + link + "是指向AUTOCAD目录以外的链接,未写入任何文件");
        return;
    }

    CreateDirectory(dataDir);  // an existing folder is fine

    if (!AddToLoadList(acadDir + kSep + "acad.rx", dataDir + kSep + "kelda.arx")) {
        Report("无法打开acad.rx文件");
        return;
    }

    for (const char* name : kDistributionFiles) {
        if (!CopyFile(srcDir + name, dataDir + kSep + name, false)) {
            Report(std::string("无法复制文件") + name);
            return;
        }
    }
    std::string kept;
    for (const auto& copy : optional) {
        if (!CopyFile(srcDir + copy.name, dataDir + kSep + copy.to, false)) {
            Report("无法复制文件" + copy.to);
            return;
        }
        if (copy.to != copy.name) kept += "\n" + copy.name;
    }

    // The host rebuilds its compiled menu files from the new menu.
    DeleteFile(supportDir + "velmo.mnc");
    DeleteFile(supportDir + "velmo.mnr");
    DeleteFile(supportDir + "velmo.mns");
    if (!CopyFile(srcDir + "velmo.mnu", supportDir + "velmo.mnu", false)) {
        Report("无法复制文件velmo.mnu");
        return;
    }

    if (!kept.empty())
        Report(std::string("以下数据文件已被修改,未覆盖,新文件另存为同名的") + kNewSuffix +
               "文件:" + kept);
    Report("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!");
    EndDialog(IDOK);
}
