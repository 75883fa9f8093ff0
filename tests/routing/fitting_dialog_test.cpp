// The fitting selection dialog: which controls each fitting enables, the
// size lists, and the tee check at 确定.
#include <gtest/gtest.h>

#include "addon_resources.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "routing/guanjian.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

class FittingDialog : public AddOnDialogTest {
protected:
    void SetUp() override { hostDir_ = makeHostFolder(dir_.path()); }

    /// Runs the dialog for bore with the script; returns the transcript.
    std::string runDialog(int bore, const std::string& script, CGuanjian** out = nullptr) {
        ScriptedHost h(script, (hostDir_ / "acad.exe").string());
        dialog_ = std::make_unique<CGuanjian>(bore);
        dialog_->DoModal();
        if (out) *out = dialog_.get();
        return h.transcript();
    }

    TempDir dir_;
    fs::path hostDir_;
    std::unique_ptr<CGuanjian> dialog_;
};

TEST_F(FittingDialog, ValvesEnableHandwheelAndKeepItAcrossChanges) {
    CGuanjian* d = nullptr;
    const std::string t = runDialog(
        100,
        ui::select(IDC_GUANJIAN_FITTING, "闸阀") + ui::select(IDC_GUANJIAN_FITTING, "止回阀") +
            "show\n" + ui::click(IDC_GUANJIAN_WHEEL_LEFT) + ui::click(IDC_GUANJIAN_FLOW_OPPOSITE) +
            ui::click(IDC_GUANJIAN_OK),
        &d);
    EXPECT_NE(t.find(ui::listed(IDC_GUANJIAN_WHEEL_LEFT, "radio \"手轮在左\"\n")),
              std::string::npos)
        << t;  // still enabled
    EXPECT_NE(t.find(ui::listed(IDC_GUANJIAN_OK, "button \"确定\" disabled")), std::string::npos);
    EXPECT_EQ(d->m_fitting, "止回阀");
    EXPECT_EQ(d->m_handwheel, 2);
    EXPECT_EQ(d->m_flowDir, 2);
}

TEST_F(FittingDialog, OkStaysDisabledUntilTheFittingsOptionIsChosen) {
    struct Case {
        const char* fitting;
        std::string enabling;  // the click or choice that enables 确定
    };
    for (const Case& c : {Case{"止回阀", ui::click(IDC_GUANJIAN_FLOW_SAME)},
                          Case{"过滤器(Y型)", ui::click(IDC_GUANJIAN_FLOW_OPPOSITE)},
                          Case{"大小头", ui::select(IDC_GUANJIAN_SIZE, "80")},
                          Case{"安全阀", ui::select(IDC_GUANJIAN_SIZE, "150")}}) {
        CGuanjian* d = nullptr;
        const std::string script = ui::select(IDC_GUANJIAN_FITTING, c.fitting) +
                                   ui::click(IDC_GUANJIAN_OK) + c.enabling +
                                   ui::click(IDC_GUANJIAN_OK);
        // The first click on the disabled 确定 does not fit: the run stops.
        EXPECT_THROW(runDialog(100, script), host::ScriptError) << c.fitting;
        runDialog(
            100,
            ui::select(IDC_GUANJIAN_FITTING, c.fitting) + c.enabling + ui::click(IDC_GUANJIAN_OK),
            &d);
        EXPECT_EQ(d->m_fitting, c.fitting);
    }
}

TEST_F(FittingDialog, SizeLists) {
    struct Case {
        int bore;
        std::string script;
        const char* list;
    };
    for (const Case& c : {
             Case{100, ui::select(IDC_GUANJIAN_FITTING, "大小头"),
                  "items [250, 200, 150, 125, 100, 80, 65, 50, 40]"},
             Case{8, ui::select(IDC_GUANJIAN_FITTING, "安全阀"),
                  "items [50, 40, 32, 25, 20, 15, 10, 8, 6]"},
             Case{100, ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE2),
                  "items [80, 100]"},
             Case{6, ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE1),
                  "items [6]"},
             Case{100, ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE7),
                  "items [100, 125, 150, 200, 250]"},
             Case{3000,
                  ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE8),
                  "items [3000, 3200, 3400]"},
             Case{100, ui::select(IDC_GUANJIAN_FITTING, "大小头") + ui::dropdown(IDC_GUANJIAN_SIZE),
                  "items [100, 80]"},
         }) {
        const std::string t =
            runDialog(c.bore, c.script + "show\n" + ui::click(IDC_GUANJIAN_CANCEL));
        EXPECT_NE(t.find(c.list), std::string::npos) << c.bore << " " << c.script << t;
    }
}

TEST_F(FittingDialog, TeeIsCheckedAgainstTheTeeFile) {
    CGuanjian* d = nullptr;
    runDialog(100,
              ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE2) +
                  ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK),
              &d);
    EXPECT_EQ(d->m_fitting, "三通");
    EXPECT_EQ(d->m_otherSizeText, "80");
    EXPECT_EQ(d->m_otherSize, 80);
    EXPECT_EQ(d->m_teeType, 2);

    // A pair the file lacks: the lookup's message, then the dialog's, and it stays open.
    writeFile(hostDir_ / "velmo" / "tee.txt", "header\n100 100X100:105\n");
    const std::string t =
        runDialog(100,
                  ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE1) +
                      ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK) +
                      "ok\nok\n" + ui::click(IDC_GUANJIAN_QUIT),
                  &d);
    const auto first = t.find("口径100里的没有你所选择管件的数据!");
    const auto second = t.find("没有你所选择管件的数据!]", first + 1);
    EXPECT_NE(first, std::string::npos) << t;
    EXPECT_NE(second, std::string::npos) << t;
    EXPECT_NE(t.find("\"Ductora V1.0\": 没有你所选择管件的数据!"), std::string::npos) << t;
    EXPECT_EQ(d->m_fitting, "退出");
}

TEST_F(FittingDialog, QuitAndCancelCloseEvenWithOkDisabled) {
    CGuanjian* d = nullptr;
    runDialog(100,
              "key enter\nkey esc\n" + ui::select(IDC_GUANJIAN_FITTING, "大小头") +
                  ui::click(IDC_GUANJIAN_QUIT),
              &d);
    EXPECT_EQ(d->m_fitting, "退出");
    runDialog(100, ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_CANCEL), &d);
    EXPECT_EQ(d->m_fitting, "取消");
}

}  // namespace
