// The host's window: the drawing area, the command line docked below it, a
// status bar with the cursor's coordinates and the ortho and snap switches,
// and the menus (the host's own and the pull-downs of loaded menu files).
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "achost/host.h"
#include "acpictures/paint.h"
#include "acpictures/screen_frame.h"

namespace host {

class WindowInput;

/// The pieces of an entity, moved by (dx, dy), drawn with the painter's pen
/// through t; an entity without pieces (a text, an insert) as its box.
void drawPieces(QPainter& p, const QTransform& t, const Entity& e, double dx, double dy);

/// The drawing area: shows the drawing through its active view (VIEWCTR and
/// VIEWSIZE: the view's height fills the area's), answers point and entity
/// prompts with clicks. The wheel, a middle drag and a middle double click
/// change that view, as ZOOM and PAN do.
class DrawingView : public QWidget {
public:
    DrawingView(Host& host, WindowInput& input, QWidget* parent = nullptr);

    /// How a change of the view counts for ZOOM Previous: Keep leaves
    /// nothing to go back to (a resize, a drawing's first view); Begin
    /// starts a person's gesture (a burst of the wheel, a drag, a double
    /// click, View > Zoom extents) and leaves the view before to ZOOM
    /// Previous; Continue goes on with the gesture begun.
    enum class Step { Keep, Begin, Continue };
    /// Fits the drawing's extents into the area.
    void zoomExtents(Step step = Step::Keep);
    /// Shows world point (cx, cy) at the centre, pxPerUnit pixels a unit.
    void setView(double cx, double cy, double pxPerUnit);
    /// Zooms by `factor` keeping the world point under `pixel` fixed;
    /// false when the view stays as it was.
    bool zoomAt(QPointF pixel, double factor, Step step = Step::Keep);
    bool panPixels(QPointF delta, Step step = Step::Keep);
    /// Wheel events less than this apart are one gesture.
    static constexpr int kWheelBurstMs = 500;
    QPointF toWorld(QPointF pixel) const;
    QPointF toPixel(QPointF world) const;
    double pxPerUnit() const;
    bool darkBackground() const { return dark_; }
    void setDarkBackground(bool dark);
    /// The drawing may have changed: extents are measured again, and the
    /// kept picture of it is painted afresh.
    void drawingChanged();
    /// The drawing as last painted (the frame the cursor and bands are
    /// drawn over), and how it came about.
    const paint::ScreenFrame& keptFrame() const { return frame_; }
    /// The view the drawing is painted through now.
    paint::ScreenView screenView() const;
    std::function<void(QPointF world)> onCursor;
    /// The right button at the Command prompt: the context menu, at a
    /// global position.
    std::function<void(QPoint global)> onCommandMenu;
    /// Keys typed in the drawing area belong to the command line.
    void setKeyTarget(QWidget* target) { keysTo_ = target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /// The point a click takes now (the snap marked, else the cursor's,
    /// bent by ortho for the next point of a line), and the snap's mark.
    std::optional<QPointF> takenPoint(const Awaiting& a, bool atPoint,
                                      std::optional<Host::SnapMark>& mark) const;
    void paintChosen(QPainter& p, const QTransform& t, const Awaiting& a, bool atPoint,
                     const std::optional<QPointF>& taken, const QColor& ink);
    /// The rubber band, window or crossing from the base point to taken.
    void paintBand(QPainter& p, const Awaiting& a, const QPointF& taken, const QColor& ink);
    void paintSnapMark(QPainter& p, const Host::SnapMark& mark);
    /// The grips of the pick-first selection: squares GRIPSIZE pixels from
    /// their points, cold, under the cursor, or hot (the grip an edit holds).
    void paintGrips(QPainter& p);
    /// The grip of the pick-first selection whose square holds the pixel,
    /// in drawing units; none when there is none or grips are not shown.
    std::optional<QPointF> gripUnder(QPointF pixel) const;

    /// The view shown: the drawing's, or its extents while it has none.
    View shown() const;
    View extentsView() const;
    bool show(const View& v, Step step = Step::Keep);
    QTransform worldToPixel() const;
    Host& host_;
    WindowInput& input_;
    bool dark_ = true;
    QWidget* keysTo_ = nullptr;
    std::optional<QPointF> cursor_;
    std::optional<QPointF> panFrom_;
    bool panBegun_ = false;             // the drag under way has left its view to ZOOM Previous
    QElapsedTimer wheelClock_;          // since the last wheel event
    bool wheelBegun_ = false;           // the same for the wheel's burst
    std::size_t wheelLines_ = 0;        // lines submitted by the last tick
    std::optional<View> wheelView_;     // the view the last tick left
    std::optional<QPointF> hoverGrip_;  // the grip under the cursor
    std::optional<QPointF> gripPress_;  // where a press took hold of a grip
    double extent_ = 0;
    // The drawing's picture, kept between frames while neither it nor the
    // view changes (a cursor moving), shifted by a pan.
    paint::ScreenFrame frame_;
    std::uint64_t revision_ = 0;
};

/// The command line: the transcript above, the prompt and the typed input
/// below.
class CommandLine : public QWidget {
public:
    CommandLine(WindowInput& input, QWidget* parent = nullptr);
    /// Text the host printed.
    void append(const std::string& text);
    QLineEdit* edit() const { return edit_; }
    QPlainTextEdit* transcript() const { return transcript_; }
    /// The whole transcript in a window of its own (F2), which goes on
    /// showing what the host prints while it is open.
    void showHistory();
    QPlainTextEdit* textWindow() const { return textWindow_; }
    /// The command Enter at an empty Command prompt repeats.
    const std::string& lastCommand() const { return lastCommand_; }
    void setLastCommand(const std::string& command) { lastCommand_ = command; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit(const std::string& line);
    WindowInput& input_;
    QPlainTextEdit* transcript_;
    QLabel* prompt_;
    QLineEdit* edit_;
    std::string pending_;  // text after the last newline: the prompt
    std::string whole_;
    QPointer<QPlainTextEdit> textWindow_;  // the F2 window's text, while it is open
    std::vector<std::string> history_;
    std::size_t historyAt_ = 0;
    std::string lastCommand_;
};

/// Sends what the host prints to the command line.
class CommandLineBuf : public std::streambuf {
public:
    explicit CommandLineBuf(CommandLine*& target) : target_(target) {}

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    CommandLine*& target_;
    std::string buffer_;
};

class LayersPanel;
class PropertiesPanel;

class MainWindow : public QMainWindow {
public:
    MainWindow(Host& host, WindowInput& input);
    DrawingView* view() const { return view_; }
    CommandLine* commandLine() const { return commandLine_; }
    LayersPanel* layersPanel() const { return layersPanel_; }
    PropertiesPanel* propertiesPanel() const { return propertiesPanel_; }
    /// The host is waiting: show the current state.
    void refresh();
    void toggleOrtho();
    void toggleSnap();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A drawing with unsaved changes: Save, Don't save or Cancel. False
    /// when the drawing is to stay.
    bool keepOrDropChanges();
    /// The window's own keys (F1, F3, F8; Ctrl+Z and Ctrl+Y at an empty
    /// command line); true when the key was taken.
    bool windowKey(const QKeyEvent& key);
    /// The context menu of the Command prompt.
    void showCommandMenu(QPoint global);
    void buildMenus();
    void rebuildModuleMenus();
    /// Runs a command the way a typed one runs: at the command prompt, after
    /// cancelling what is going on. False when a dialog has the input.
    bool runCommand(const std::string& line);
    Host& host_;
    WindowInput& input_;
    DrawingView* view_;
    CommandLine* commandLine_;
    LayersPanel* layersPanel_ = nullptr;
    PropertiesPanel* propertiesPanel_ = nullptr;
    QLabel* coords_;
    QToolButton* ortho_;
    QToolButton* snap_;
    QComboBox* layer_;   // the current layer, with its colour
    QComboBox* colour_;  // the current colour
    std::string layersShown_;
    /// The status bar's layer and colour as the drawing has them.
    void refreshLayerAndColour();
    std::vector<QAction*> moduleMenus_;
    std::vector<QAction*> fileKeys_;  // File menu items with keys
    std::string menuState_;
};

}  // namespace host
