// The fitting selection dialog: which controls each fitting enables, the
// size lists, and the tee check at 确定.
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "routing/guanjian.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

class FittingDialog : public ::testing::Test {
protected:
    void SetUp() override {
        static int token;
        module_ = reinterpret_cast<HINSTANCE>(&token);
        AfxRegisterModuleResources(module_, &kelda::Resources());
        AfxSetResourceHandle(module_);
        hostDir_ = makeHostFolder(dir_.path());
    }
    void TearDown() override { AfxUnregisterModuleResources(module_); }

    /// Runs the dialog for bore with the script; returns the transcript.
    std::string runDialog(int bore, const std::string& script, CGuanjian** out = nullptr) {
        ScriptedHost h(script, (hostDir_ / "acad.exe").string());
        dialog_ = std::make_unique<CGuanjian>(bore);
        dialog_->DoModal();
        if (out) *out = dialog_.get();
        return h.transcript();
    }

    HINSTANCE module_ = nullptr;
    TempDir dir_;
    fs::path hostDir_;
    std::unique_ptr<CGuanjian> dialog_;
};

TEST_F(FittingDialog, ValvesEnableHandwheelAndKeepItAcrossChanges) {
    CGuanjian* d = nullptr;
    const std::string t = runDialog(100,
                                    "select 17003 闸阀\nselect 17003 止回阀\nshow\nclick 17055\n"
                                    "click 17034\nclick 17004\n",
                                    &d);
    EXPECT_NE(t.find("17055 radio \"手轮在左\"\n"), std::string::npos) << t;  // still enabled
    EXPECT_NE(t.find("17004 button \"确定\" disabled"), std::string::npos);
    EXPECT_EQ(d->m_fitting, "止回阀");
    EXPECT_EQ(d->m_handwheel, 2);
    EXPECT_EQ(d->m_flowDir, 2);
}

TEST_F(FittingDialog, OkStaysDisabledUntilTheFittingsOptionIsChosen) {
    struct Case {
        const char* fitting;
        const char* enabling;  // the click or choice that enables 确定
    };
    for (const Case& c : {Case{"止回阀", "click 17033"}, Case{"过滤器(Y型)", "click 17034"},
                          Case{"大小头", "select 17011 80"}, Case{"安全阀", "select 17011 150"}}) {
        CGuanjian* d = nullptr;
        const std::string script = std::string("select 17003 ") + c.fitting + "\nclick 17004\n" +
                                   c.enabling + "\nclick 17004\n";
        // The first click on the disabled 确定 does not fit: the run stops.
        EXPECT_THROW(runDialog(100, script), host::ScriptError) << c.fitting;
        runDialog(100,
                  std::string("select 17003 ") + c.fitting + "\n" + c.enabling + "\nclick 17004\n",
                  &d);
        EXPECT_EQ(d->m_fitting, c.fitting);
    }
}

TEST_F(FittingDialog, SizeLists) {
    struct Case {
        int bore;
        const char* script;
        const char* list;
    };
    for (const Case& c : {
             Case{100, "select 17003 大小头\n", "items [250, 200, 150, 125, 100, 80, 65, 50, 40]"},
             Case{8, "select 17003 安全阀\n", "items [50, 40, 32, 25, 20, 15, 10, 8, 6]"},
             Case{100, "select 17003 三通\nclick 17037\n", "items [80, 100]"},
             Case{6, "select 17003 三通\nclick 17036\n", "items [6]"},
             Case{100, "select 17003 三通\nclick 17042\n", "items [100, 125, 150, 200, 250]"},
             Case{3000, "select 17003 三通\nclick 17045\n", "items [3000, 3200, 3400]"},
             Case{100, "select 17003 大小头\ndropdown 17011\n", "items [100, 80]"},
         }) {
        const std::string t = runDialog(c.bore, std::string(c.script) + "show\nclick 17059\n");
        EXPECT_NE(t.find(c.list), std::string::npos) << c.bore << " " << c.script << t;
    }
}

TEST_F(FittingDialog, TeeIsCheckedAgainstTheTeeFile) {
    CGuanjian* d = nullptr;
    runDialog(100, "select 17003 三通\nclick 17037\nselect 17011 80\nclick 17004\n", &d);
    EXPECT_EQ(d->m_fitting, "三通");
    EXPECT_EQ(d->m_otherSizeText, "80");
    EXPECT_EQ(d->m_otherSize, 80);
    EXPECT_EQ(d->m_teeType, 2);

    // A pair the file lacks: the lookup's message, then the dialog's, and it stays open.
    writeFile(hostDir_ / "velmo" / "tee.txt", "header\n100 100X100:105\n");
    const std::string t = runDialog(
        100, "select 17003 三通\nclick 17036\nselect 17011 80\nclick 17004\nok\nok\nclick 17058\n",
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
    runDialog(100, "key enter\nkey esc\nselect 17003 大小头\nclick 17058\n", &d);
    EXPECT_EQ(d->m_fitting, "退出");
    runDialog(100, "select 17003 三通\nclick 17059\n", &d);
    EXPECT_EQ(d->m_fitting, "取消");
}

}  // namespace
