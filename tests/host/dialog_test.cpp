// A dialog runs headless from script lines with its handlers, data exchange
// and message pre-translation.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "acad/acui.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

HINSTANCE TestModule() {
    static int token;
    return reinterpret_cast<HINSTANCE>(&token);
}

const ModuleResources& TestResources() {
    static const ModuleResources r = [] {
        ModuleResources res;
        DialogTemplate t;
        t.id = 500;
        t.caption = "Test";
        auto add = [&](int id, ControlKind k, const std::string& text, bool enabled = true,
                       bool group = false) {
            ControlTemplate c;
            c.id = id;
            c.kind = k;
            c.text = text;
            c.enabled = enabled;
            c.group = group;
            t.controls.push_back(c);
        };
        add(10, ControlKind::DropDownList, "");
        t.controls.back().items = {"b", "a"};
        add(11, ControlKind::RadioButton, "one", true, true);
        add(12, ControlKind::RadioButton, "two");
        add(13, ControlKind::RadioButton, "three", true, true);
        add(20, ControlKind::Edit, "0");
        add(30, ControlKind::PushButton, "Go", false);
        add(IDOK, ControlKind::DefPushButton, "OK");
        res.dialogs.push_back(t);
        return res;
    }();
    return r;
}

class TestDialog : public CAcUiDialog {
public:
    explicit TestDialog(bool swallowKeys) : CAcUiDialog(500), swallow_(swallowKeys) {
        MapCommand(10, CBN_SELCHANGE, &TestDialog::OnPick);
        MapClicked(30, &TestDialog::OnGo);
    }
    float value = 0;
    std::string picked;
    int goes = 0;
    int rightClicks = 0;
    CComboBox list;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 10, list);
        DDX_Text(dx, 20, value);
        DDV_MinMaxFloat(dx, value, 0.1f, 10.0f);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        list.AddString("c");
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (swallow_ && msg->message == WM_KEYDOWN) return TRUE;
        return CAcUiDialog::PreTranslateMessage(msg);
    }
    void OnRButtonUp(UINT, CPoint) override { ++rightClicks; }

private:
    void OnPick() {
        picked = list.GetWindowText();
        GetDlgItem(30)->EnableWindow(TRUE);
    }
    void OnGo() { ++goes; }
    bool swallow_;
};

class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        AfxRegisterModuleResources(TestModule(), &TestResources());
        AfxSetResourceHandle(TestModule());
    }
    void TearDown() override { AfxUnregisterModuleResources(TestModule()); }
};

TEST_F(Dialog, HandlersRunAndDataIsExchangedAtOk) {
    ScriptedHost h("click 30\n");  // disabled until a list item is picked
    TestDialog d(false);
    EXPECT_THROW(d.DoModal(), host::ScriptError);

    ScriptedHost h2("select 10 c\nclick 30\nclick 30\nclick 12\ntype 20 2.5\nrclick\nkey enter\n");
    TestDialog d2(false);
    EXPECT_EQ(d2.DoModal(), IDOK);
    EXPECT_EQ(d2.picked, "c");
    EXPECT_EQ(d2.goes, 2);
    EXPECT_EQ(d2.rightClicks, 1);
    EXPECT_FLOAT_EQ(d2.value, 2.5f);
    EXPECT_NE(h2.transcript().find("[dialog 500 \"Test\" opens]"), std::string::npos);
}

TEST_F(Dialog, ValidationKeepsTheDialogOpen) {
    ScriptedHost h(
        "type 20 0.05\nclick 1\nok\ntype 20 x\nclick 1\nok\ntype 20 1e39\nclick 1\nok\n"
        "type 20 10\nclick 1\n");
    TestDialog d(false);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(d.value, 10.0f);
    EXPECT_NE(h.transcript().find("请输入 0.1 到 10 之间的数。"), std::string::npos);
    EXPECT_NE(h.transcript().find("请输入一个数。"), std::string::npos);
}

/// The test template with one exchange of edit 20 chosen by the test.
class ExchangeDialog : public CAcUiDialog {
public:
    explicit ExchangeDialog(std::function<void(CDataExchange*)> exchange)
        : CAcUiDialog(500), exchange_(std::move(exchange)) {}

protected:
    void DoDataExchange(CDataExchange* dx) override { exchange_(dx); }

private:
    std::function<void(CDataExchange*)> exchange_;
};

TEST_F(Dialog, ValidationMessagesSpeakChineseWithPlainNumbers) {
    float f = 0;
    double d = 0;
    int i = 0;
    long l = 0;
    struct Case {
        const char* typed;
        std::function<void(CDataExchange*)> exchange;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"0.05",
         [&](CDataExchange* dx) {
             DDX_Text(dx, 20, f);
             DDV_MinMaxFloat(dx, f, 0.1f, 1000000.0f);
         },
         "请输入 0.1 到 1000000 之间的数。"},
        {"1e21",
         [&](CDataExchange* dx) {
             DDX_Text(dx, 20, d);
             DDV_MinMaxDouble(dx, d, 0.0000001, 1e20);
         },
         "请输入 0.0000001 到 100000000000000000000 之间的数。"},
        {"3",
         [&](CDataExchange* dx) {
             DDX_Text(dx, 20, d);
             DDV_MinMaxDouble(dx, d, -2.5, 2.5);
         },
         "请输入 -2.5 到 2.5 之间的数。"},
        {"100001",
         [&](CDataExchange* dx) {
             DDX_Text(dx, 20, l);
             DDV_MinMaxLong(dx, l, 0, 100000);
         },
         "请输入 0 到 100000 之间的整数。"},
        {"-1",
         [&](CDataExchange* dx) {
             DDX_Text(dx, 20, i);
             DDV_MinMaxInt(dx, i, 1, 2000000);
         },
         "请输入 1 到 2000000 之间的整数。"},
        {"1.5", [&](CDataExchange* dx) { DDX_Text(dx, 20, i); }, "请输入一个整数。"},
        {"x", [&](CDataExchange* dx) { DDX_Text(dx, 20, d); }, "请输入一个数。"},
        {"1e39", [&](CDataExchange* dx) { DDX_Text(dx, 20, f); }, "请输入一个数。"},
    };
    for (const Case& c : cases) {
        ScriptedHost h(std::string("type 20 ") + c.typed + "\nclick 1\nok\nkey esc\n");
        ExchangeDialog dialog(c.exchange);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.typed;  // refused, then left with Esc
        EXPECT_NE(h.transcript().find(std::string("\": ") + c.message + "]"), std::string::npos)
            << c.typed << "\n"
            << h.transcript();
    }
}

/// The test template with a handler mapped to one control number.
class MappingDialog : public CAcUiDialog {
public:
    explicit MappingDialog(int id) : CAcUiDialog(500) { MapClicked(id, &MappingDialog::OnAny); }

private:
    void OnAny() { EndDialog(IDCANCEL); }
};

TEST_F(Dialog, ControlNumbersTheTemplateLacksStopTheDialog) {
    struct Case {
        const char* what;
        std::function<INT_PTR()> run;
        const char* message;
    };
    int value = 0;
    const std::vector<Case> cases = {
        {"a handler", [] { return MappingDialog(31).DoModal(); },
         "dialog 500 has no control 31 to handle events of"},
        {"a bound member",
         [&] {
             return ExchangeDialog([&](CDataExchange* dx) { DDX_Text(dx, 21, value); }).DoModal();
         },
         "dialog 500 has no control 21 to exchange data with"},
        {"a bound control",
         [] {
             CComboBox box;
             return ExchangeDialog([&](CDataExchange* dx) { DDX_Control(dx, 17003, box); })
                 .DoModal();
         },
         "dialog 500 has no control 17003 to exchange data with"},
    };
    for (const Case& c : cases) {
        ScriptedHost h("key esc\n");
        try {
            c.run();
            ADD_FAILURE() << c.what << " passed";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(h.transcript().find("opens"), std::string::npos) << c.what;  // nothing shown
    }
    // OK and Cancel need no button: Enter and Esc send them.
    ScriptedHost h("key esc\n");
    EXPECT_EQ(MappingDialog(IDCANCEL).DoModal(), IDCANCEL);
}

TEST_F(Dialog, SwallowedKeysDoNothing) {
    ScriptedHost h("key enter\nkey esc\ntype 20 1\nclick 1\n");
    TestDialog d(true);
    EXPECT_EQ(d.DoModal(), IDOK);
    ScriptedHost h2("key esc\n");
    TestDialog d2(false);
    EXPECT_EQ(d2.DoModal(), IDCANCEL);
}

TEST_F(Dialog, RadioButtonsCheckWithinTheirGroup) {
    ScriptedHost h("click 11\nclick 13\nclick 12\nshow\ntype 20 1\nclick 1\n");
    TestDialog d(false);
    d.DoModal();
    const std::string t = h.transcript();
    EXPECT_NE(t.find("11 radio \"one\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("12 radio \"two\" checked"), std::string::npos) << t;
    EXPECT_NE(t.find("13 radio \"three\" checked"), std::string::npos) << t;
}

TEST_F(Dialog, MessageBoxAndFileDialogAnswers) {
    ScriptedHost h("yes\nno\nok\nfile /tmp/new\ncancel\nmaybe\n");
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "Cap", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox("Done"), IDOK);
    CFileDialog f(TRUE, "dwg", nullptr, 0, "dwg文件|*.dwg||");
    ASSERT_EQ(f.DoModal(), IDOK);
    EXPECT_EQ(f.GetPathName(), "/tmp/new.dwg");
    EXPECT_EQ(f.DoModal(), IDCANCEL);
    EXPECT_THROW(AfxMessageBox("Bad answer"), host::ScriptError);
    EXPECT_NE(h.transcript().find("[message box \"Cap\": Again?]"), std::string::npos);
}

TEST_F(Dialog, NumericComboNormalises) {
    bool ok = false;
    EXPECT_EQ(CAcUiNumericComboBox::Normalize(" 100.0 ", &ok), "100");
    EXPECT_TRUE(ok);
    EXPECT_EQ(CAcUiNumericComboBox::Normalize("80", &ok), "80");
    EXPECT_EQ(CAcUiNumericComboBox::Normalize("abc", &ok), "abc");
    EXPECT_FALSE(ok);
}

}  // namespace
