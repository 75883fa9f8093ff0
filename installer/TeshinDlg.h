// The installer's dialog: choose the host's acad.exe, then install.
#pragma once

#include <string>
#include <vector>

#include "acad/mfc.h"

class CTeshinDlg : public CDialog {
public:
    explicit CTeshinDlg(CWnd* parent = nullptr);
    BOOL PreTranslateMessage(MSG* msg) override;

    /// The chosen acad.exe; empty until a choice has been accepted.
    CString m_acadPath;

    /// Files copied from the installer's folder into the data folder, in
    /// this order; the last one is the menu.
    static const char* const kDistributionFiles[7];
    /// Data files copied after them when the installer's folder holds them
    /// (the material list's tables and the bore list, which the user may
    /// edit there before installing).
    static const char* const kOptionalFiles[4];
    /// An optional file installed before that differs from the one shipped
    /// (the user may have edited it) stays; the new one is put beside it
    /// under its name with this after it, and the installer says so.
    static const char* const kNewSuffix;

protected:
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, std::intptr_t lParam) override;

private:
    /// An optional file to copy: its name, and the name it is copied to in
    /// the data folder (its own, or with kNewSuffix after it).
    struct OptionalCopy {
        std::string name, to;
    };
    /// The optional files beside setup.exe and where each goes.
    static std::vector<OptionalCopy> PlanOptionalCopies(const std::string& srcDir,
                                                        const std::string& dataDir);

    void OnBrowse();
    void OnInstall();
    void OnExit();
    void Report(const std::string& text);
};

/// Whether path names a host program file: it holds a separator followed by
/// "acad.exe", in exactly this case.
bool IsAcadProgramPath(const std::string& path);
