// A draughtsman's morning in the window, as one session: a new sheet, two
// routes with fittings, one started on the other's end, a slip undone, an
// object erased, equipment drawn and moved between typed and mouse zooms,
// the material list over yesterday's, the drawing saved, opened again and
// plotted. Recorded, and the record played by a script run to the same
// drawing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "resources/resource.h"
#include "window_run.h"

namespace {

using namespace window_testing;
using namespace kelda;

/// The visible top-level widget of type T.
template <typename T>
T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

/// The entities of a DXF file's ENTITIES section, each as its group lines
/// without those that are handles (its own and its owners').
std::vector<std::vector<std::string>> entitiesWithoutHandles(const fs::path& file) {
    const std::vector<std::string> lines = readLines(file);
    std::vector<std::vector<std::string>> entities;
    bool inEntities = false;
    static const std::set<std::string> kHandles = {"5", "105", "330", "340", "350", "360", "1005"};
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::string code = lines[i];
        code.erase(0, code.find_first_not_of(' '));
        const std::string& value = lines[i + 1];
        if (code == "2" && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (code == "0" && value == "ENDSEC") break;
        if (code == "0") entities.emplace_back();
        if (entities.empty() || kHandles.count(code)) continue;
        entities.back().push_back(code + " " + value);
    }
    return entities;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class Morning : public ::testing::Test {
protected:
    Morning() : w(tmp / "host", tmp / "state") {
        fs::create_directories(day);
        writeFile(day / "list.csv", yesterdays);
        w.window().resize(1200, 900);
    }

    // What a person does.
    void type(const char* line) {
        w.step([this, line] { w.type(QString::fromUtf8(line)); });
    }
    void click(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        w.step([this, x, y, button] { w.clickAt(x, y, button); });
    }
    void enter() { click(0, 0, Qt::RightButton); }  // at a point prompt: Enter
    void esc() {
        w.step([this] { QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape); });
    }
    /// A field of the dialog up: clicked, its text selected and typed over.
    void fill(int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(w.control(id));
        ASSERT_NE(edit, nullptr) << id;
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    /// A radio button of the dialog up, clicked on its circle and label
    /// (the rest of its row is no part of it).
    void check(int id) {
        auto* radio = qobject_cast<QRadioButton*>(w.control(id));
        ASSERT_NE(radio, nullptr) << id;
        QStyleOptionButton o;
        o.initFrom(radio);
        o.text = radio->text();
        const QRect hit =
            radio->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &o, radio);
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, hit.center());
    }
    /// A list of the dialog up that tells the dialog nothing as it opens:
    /// opened with the mouse, the item chosen with the keys.
    void pick(int id, const QString& item) {
        auto* box = qobject_cast<QComboBox*>(w.control(id));
        ASSERT_NE(box, nullptr) << id;
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        QTimer::singleShot(100, box, [box, index] {
            QAbstractItemView* list = box->view();
            QTest::keyClick(list, Qt::Key_Home);
            for (int k = 0; k < index; ++k) QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
    }
    /// The file dialog up: the day's folder, the name typed, then Enter.
    void chooseFile(const char* name) {
        w.step([this, name] {
            auto* fd = shown<QFileDialog>();
            ASSERT_NE(fd, nullptr) << w.session().host().transcript();
            fd->setDirectory(QString::fromStdString(day.string()));
            auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    void wheel(double x, double y, int ticks) {
        const QPoint at = w.view().toPixel(QPointF(x, y)).toPoint();
        for (int i = 0; i < std::abs(ticks); ++i) {
            QWheelEvent e(at, w.view().mapToGlobal(at), QPoint(), QPoint(0, ticks > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w.view(), &e);
        }
    }
    host::View view() { return *w.session().host().drawing().view(); }
    std::size_t count() { return w.session().host().drawing().entities().size(); }

    void newSheet();
    void routes();
    void undoAndErase();
    void equipment();
    void moveBetweenZooms();
    void materialList();
    void saveOpenAndPlot();

    TempDir tmp;
    const fs::path day = tmp / "day";
    const std::string yesterdays = "yesterday's list\n";
    WindowRun w;
    // What the steps saw.
    std::size_t afterRoute1 = 0, afterRoute2 = 0, beforeSlip = 0, afterUndo = 99, afterErase = 99;
    std::vector<std::uint64_t> exchanger;
    std::vector<host::LineGeom> exchangerBefore;
    host::View zoomedOut, windowed;
    std::vector<host::View> previous;
    std::string listWhenAsked;
    bool askedAboutList = false;
    std::size_t saved = 0, reopened = 0;
};

// velmo, then newdwg: the file chosen in the file dialog, 1:50, A1, 确定.
// The sheet is saved; a typed ZOOM Center shows ten units a pixel.
void Morning::newSheet() {
    type("velmo");
    type("newdwg");
    w.step([this] { w.click(IDC_SETUP_FILE); });
    chooseFile("plan.dwg");
    w.step([this] { pick(IDC_SETUP_SHEET, "A1"); });
    w.step([this] {
        fill(IDC_SETUP_SCALE, "50");
        w.click(IDC_SETUP_OK);
    });
    type("ZOOM");
    type("C");
    type("8000,10000");
    w.step([this] { w.type(QString::number(10 * w.view().height())); });
}

// Route 1: DN100 from a flange, a bend, a gate valve with its handwheel put
// in from the fitting dialog, Esc. Route 2: DN80 double line, started on
// route 1's end by an end point snap, a check valve, a bend, Esc.
void Morning::routes() {
    type("KELDA");
    w.step([this] { w.choose(IDC_KELDA_BORE, "100"); });
    w.step([this] { w.choose(IDC_KELDA_START_FITTING, QString::fromUtf8("法兰")); });
    w.step([this] { w.click(IDC_KELDA_START); });
    click(3000, 12000);
    click(6000, 12000);
    click(6000, 13000);  // the bend: north
    enter();             // the fitting dialog
    w.step([this] { w.choose(IDC_GUANJIAN_FITTING, QString::fromUtf8("闸阀")); });
    w.step([this] {
        check(IDC_GUANJIAN_WHEEL_LEFT);
        w.click(IDC_GUANJIAN_OK);
    });
    click(6000, 12600);  // where the valve goes
    click(6000, 13500);
    esc();
    w.step([this] {
        afterRoute1 = count();
        w.type("KELDA");
    });
    w.step([this] { w.choose(IDC_KELDA_BORE, "80"); });
    w.step([this] {
        check(IDC_KELDA_DOUBLE);
        w.click(IDC_KELDA_START);
    });
    // Route 1 ends where the bend at its last pick would have begun, an
    // elbow's length (DN100: 152) short of it: its end point is snapped to
    // from three pixels beside it.
    type("_end");
    click(6030, 13370);
    enter();
    w.step([this] { w.choose(IDC_GUANJIAN_FITTING, QString::fromUtf8("止回阀")); });
    // 确定 is open to a click once the flow is chosen.
    w.step([this] { check(IDC_GUANJIAN_FLOW_SAME); });
    w.step([this] { w.click(IDC_GUANJIAN_OK); });
    click(7000, 13500);
    click(9000, 13500);
    click(9000, 12500);  // the bend: south
    click(9000, 11000);
    esc();
}

// A line drawn by mistake and taken back with Ctrl+Z; a circle erased by
// a pick.
void Morning::undoAndErase() {
    w.step([this] {
        afterRoute2 = count();
        w.type("LINE");
    });
    click(12000, 8000);
    click(13000, 8000);
    w.step([this] {
        beforeSlip = count() - 1;
        w.clickAt(0, 0, Qt::RightButton);
    });
    w.step([this] {
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Z, Qt::ControlModifier);
    });
    w.step([this] {
        afterUndo = count();
        w.type("circle");
    });
    click(12000, 9000);
    type("300");
    type("ERASE");
    click(12300, 9000);
    enter();
}

// The wheel zooms out about the middle; exchange's dialog filled (型式2,
// sizes A to E), 确定, then the first saddle and the vessel's direction.
void Morning::equipment() {
    w.step([this] {
        afterErase = count();
        wheel(8000, 10000, -1);
        zoomedOut = view();
        w.type("exchange");
    });
    w.step([this] {
        check(IDC_EXCHANGE_TYPE2);
        fill(IDC_EXCHANGE_SIZE_A, "1000");
        fill(IDC_EXCHANGE_SIZE_B, "3000");
        fill(IDC_EXCHANGE_SIZE_C, "6500");
        fill(IDC_EXCHANGE_SIZE_D, "700");
        fill(IDC_EXCHANGE_SIZE_E, "1200");
        w.click(IDC_EXCHANGE_OK);
    });
    click(9000, 7000);
    click(12000, 7000);
}

// ZOOM Window typed around the exchanger; MOVE: a crossing over it picked,
// the wheel zooms in (a mouse zoom within the command), the base point and
// the second point typed: a metre down. ZOOM Previous twice goes back past
// the wheel's view and the typed window.
void Morning::moveBetweenZooms() {
    w.step([this] {
        const auto& es = w.session().host().drawing().entities();
        for (std::size_t i = afterErase; i < es.size(); ++i) {
            exchanger.push_back(es[i].handle);
            if (const auto* l = std::get_if<host::LineGeom>(&es[i].geom))
                exchangerBefore.push_back(*l);
            else
                exchangerBefore.push_back({});
        }
        w.type("ZOOM");
    });
    type("W");
    click(8000, 5500);
    click(15000, 9000);
    w.step([this] {
        windowed = view();
        w.type("MOVE");
    });
    click(14900, 8800);  // right to left: a crossing
    click(8500, 5700);
    enter();
    w.step([this] {
        wheel(11000, 7000, 2);
        w.type("0,0");
    });
    type("0,-1000");
    type("ZOOM");
    type("P");
    w.step([this] {
        previous.push_back(view());
        w.type("ZOOM");
    });
    type("P");
}

// cailiao: the table's corner typed, the list chosen in the file dialog
// over yesterday's, which the host asks about: Yes.
void Morning::materialList() {
    w.step([this] {
        previous.push_back(view());
        w.type("cailiao");
    });
    type("31150,13000");  // above the title block
    chooseFile("list.csv");
    w.step([this] {
        auto* box = w.window().findChild<QMessageBox*>("replaceQuestion");
        ASSERT_NE(box, nullptr) << w.session().host().transcript();
        askedAboutList = true;
        listWhenAsked = readFile(day / "list.csv");
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "morning-list.png").string()));
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QTest::mouseClick(yes, Qt::LeftButton, Qt::NoModifier, yes->rect().center());
    });
}

// Ctrl+S (the drawing's own file: not asked), OPEN typed, Ctrl+P with the
// PDF's name and the defaults.
void Morning::saveOpenAndPlot() {
    w.step([this] {
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_S, Qt::ControlModifier);
    });
    w.step([this] {
        saved = count();
        w.type("OPEN");
    });
    w.step([this] { w.type(QString::fromStdString((day / "plan.dxf").string())); });
    w.step([this] {
        reopened = count();
        w.window().grab().save(QString::fromStdString((screenshotDir() / "morning.png").string()));
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_P, Qt::ControlModifier);
    });
    w.step([this] { w.type(QString::fromStdString((day / "plan.pdf").string())); });
    type("");  // the sheet, on its own paper
    type("");  // monochrome
}

/// The LINE entity of d that has an end at exactly (x, y).
bool hasLineEndAt(const host::Drawing& d, std::size_t from, double x, double y) {
    for (std::size_t i = from; i < d.entities().size(); ++i)
        if (const auto* l = std::get_if<host::LineGeom>(&d.entities()[i].geom))
            if ((l->a.x == x && l->a.y == y) || (l->b.x == x && l->b.y == y)) return true;
    return false;
}

TEST_F(Morning, ADraughtsmansMorningRunsAndReplaysToTheSameDrawing) {
    const fs::path record = tmp / "morning.scr";
    ASSERT_TRUE(w.session().record(record.string()));
    newSheet();
    routes();
    undoAndErase();
    equipment();
    moveBetweenZooms();
    materialList();
    saveOpenAndPlot();
    ASSERT_TRUE(w.run()) << w.session().host().transcript() << readFile(record);
    const std::string& t = w.session().host().transcript();
    EXPECT_EQ(w.status(), 0) << t;
    for (const char* slip : {"***", "Unknown command", "Invalid", "Requires"})
        EXPECT_EQ(t.find(slip), std::string::npos) << slip << "\n" << t;
    // Each piece of the morning did what it was asked.
    EXPECT_GT(afterRoute1, 5u) << t;
    EXPECT_GT(afterRoute2, afterRoute1) << t;
    EXPECT_TRUE(hasLineEndAt(w.session().host().drawing(), afterRoute1, 6000, 13348)) << t;
    EXPECT_EQ(afterUndo, beforeSlip) << t;
    EXPECT_EQ(afterErase, afterUndo) << t;
    ASSERT_FALSE(exchanger.empty()) << t;
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous[0], windowed);
    EXPECT_EQ(previous[1], zoomedOut);
    EXPECT_TRUE(askedAboutList);
    EXPECT_EQ(listWhenAsked, yesterdays);  // nothing written before Yes
    EXPECT_EQ(reopened, saved) << t;
    EXPECT_FALSE(w.session().host().drawing().isModified()) << t;
    // The exchanger a metre down, as the drawing was saved and opened.
    std::size_t moved = 0;
    for (std::size_t i = 0; i < exchanger.size(); ++i) {
        const host::Entity* e = w.session().host().drawing().findEntity(exchanger[i]);
        ASSERT_NE(e, nullptr) << i;
        const auto* l = std::get_if<host::LineGeom>(&e->geom);
        if (!l) continue;
        ++moved;
        EXPECT_EQ(l->a.x, exchangerBefore[i].a.x) << i;
        EXPECT_EQ(l->a.y, exchangerBefore[i].a.y - 1000) << i;
        EXPECT_EQ(l->b.y, exchangerBefore[i].b.y - 1000) << i;
    }
    EXPECT_GT(moved, 3u);
    // Nothing written but what was asked for: the sheet, the list (after
    // Yes), the plot; no recovery file.
    EXPECT_EQ(filesIn(day), (std::set<std::string>{"list.csv", "plan.dxf", "plan.pdf"}));
    EXPECT_EQ(filesIn(tmp / "state"), std::set<std::string>{});
    const std::string list = readFile(day / "list.csv");
    EXPECT_EQ(list.rfind("\xEF\xBB\xBF", 0), 0u) << list;
    for (const char* item : {"闸阀", "止回阀"})
        EXPECT_NE(list.find(item), std::string::npos) << list;

    // The record played by the host program from the start of the day.
    const fs::path inWindow = tmp / "day-window";
    fs::rename(day, inWindow);
    fs::create_directories(day);
    writeFile(day / "list.csv", yesterdays);
    const fs::path replayDir = tmp / "replay";
    const fs::path hostDir = makeHostFolder(replayDir);
    const RunResult r =
        runCadhost(readFile(record), {"--program-dir", hostDir.string()}, replayDir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(host::kReplaceQuestion), std::string::npos) << r.output;
    EXPECT_EQ(filesIn(day), filesIn(inWindow));
    EXPECT_EQ(readFile(day / "list.csv"), list);
    EXPECT_EQ(filesIn(replayDir / "state" / "cadhost"), std::set<std::string>{});
    const auto ours = entitiesWithoutHandles(inWindow / "plan.dxf");
    const auto replayed = entitiesWithoutHandles(day / "plan.dxf");
    EXPECT_GT(ours.size(), 50u);
    ASSERT_EQ(replayed.size(), ours.size()) << r.output;
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(replayed[i], ours[i]) << i;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
