// The title block's dialog on screen: laid out, filled by typing into it,
// and its values in the sheet's cells once 确定 is clicked.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "acdrawing/drawing.h"
#include "layout_check.h"
#include "resources/resource.h"
#include "window_run.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace window_testing;

namespace {

TEST(Window, TitleBlockDialogFillsTheSheet) {
    TempDir tmp;
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp.path());
    writeFile(tmp / "sheet.scr", "newdwg\nclick 17058\nfile " + (tmp / "plan.dwg").string() +
                                     "\ntype 17067 50\nselect 17003 A3\nclick 17004\n");
    std::vector<std::string> texts;
    {
        WindowRun w(tmp / "host");
        w.session().playScript((tmp / "sheet.scr").string(), 0);
        w.step([&] { w.type("biaotilan"); });
        w.step([&] {
            auto* d = w.dialog();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->model().TemplateId(), kelda::IDD_TITLEBLOCK);
            ExpectLaidOut(d);
            // 比例 comes from the drawing and is shown only.
            auto* scale = qobject_cast<QLineEdit*>(w.control(kelda::IDC_TITLEBLOCK_SCALE));
            ASSERT_NE(scale, nullptr);
            EXPECT_EQ(scale->text(), "1:50");
            EXPECT_FALSE(scale->isEnabled());
            auto* designer = qobject_cast<QLineEdit*>(w.control(kelda::IDC_TITLEBLOCK_DESIGN));
            ASSERT_NE(designer, nullptr);
            QTest::keyClicks(designer, "Li Ming");  // keys of the keyboard: no input method here
            d->grab().save(
                QString::fromStdString((screenshotDir() / "dialog-biaotilan.png").string()));
            w.click(IDOK);
        });
        w.step([&] {
            for (const auto& e : w.session().host().drawing().entities())
                if (const auto* t = host::geomIf<host::TextGeom>(e.geom); t && e.layer == "kdtext")
                    texts.push_back(t->text);
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
    }
    fs::current_path(cwd);
    ASSERT_EQ(texts.size(), 3u);  // 设计, 日期 and 比例
    EXPECT_EQ(texts[0], "Li Ming");
    EXPECT_EQ(texts[2], "1:50");
}

}  // namespace
