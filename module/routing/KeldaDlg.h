// The main routing dialog. The dialog object is also the route's settings
// record: every routing and fitting drawing operation is one of its members
// and reads the settings and running state below.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "acad/acui.h"
#include "acad/ads.h"
#include "resources/resource.h"
#include "takeoff/route_recorder.h"

namespace kelda {
struct FittingKind;
}

using DimRowValues = std::array<double, 17>;

class CKeldaDlg : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_KELDA };
    explicit CKeldaDlg(CWnd* parent = nullptr);

    // ---------------------------------------------------------- settings
    double m_scale = 100.0;  // N of a 1:N drawing
    std::string m_pressure = "150LB";
    std::string m_color = "6";   // colour number "1" to "8"
    int m_jointType = 1;         // 1 butt weld, 2 socket
    int m_lineType = 1;          // 1 single line, 2 double line
    int m_valveJoint = 1;        // 1 flanged, 2 socket weld
    std::string m_startFitting;  // start fitting name, "" for none
    int m_flowDir = 1;           // 1 along the run, 2 against it
    int m_handwheel = 1;         // 1 none, 2 left, 3 right

    // ------------------------------------------------------- route state
    ads_point m_curPt;  // where the drawn route ends
    double m_runAngle = 0.0;
    int m_lastElbow = 0;      // kind of turn at the previous vertex
    int m_turnDone = 1;       // 0: that turn is still to be completed
    int m_atCurrent = 0;      // 1: the fitting goes at the current point
    int m_insertAtStart = 0;  // 1: the fitting goes exactly at the start point
    int m_prevFlanged = 0;    // 1: the previous fitting ends in a flange here

    // ------------------------------------------------------------ take-off
    kelda::RouteRecorder m_takeoff;  // what the route draws, item by item
    /// The settings every item of this route carries.
    kelda::RouteItemSettings ItemSettings() const;

    // --------------------------------------------------------- controls
    CAcUiNumericComboBox m_cbBore;
    CComboBox m_cbPressure;
    CComboBox m_cbColor;
    CComboBox m_cbStartFitting;
    CButton m_rbButtWeld, m_rbSocket;
    CButton m_rbSingle, m_rbDouble;
    CButton m_rbFlanged, m_rbSocketWeld;
    CAcUiPickButton m_btnStart;

    // ------------------------------------------------- drawing primitives
    int DrawPipeRun(const ads_point& from, const ads_point& to, double halfWidth);
    int DrawJointMark(double halfWidth, const ads_point& end, double angle);
    int DrawUpTurnMark(const ads_point& centre, double radius);
    int DrawDownTurnMark(const ads_point& a, const ads_point& b, const ads_point& c,
                         const ads_point& centre, double radius, double angle);
    int DrawBend(const ads_point& start, const ads_point& mid, const ads_point& end,
                 double startAngle, double endAngle, double halfWidth);
    int DrawFlange(ads_point& pipeEnd, double h, double flangeDia, double flangeLen,
                   double ringThick, double hubHalf, double angle);

    // ------------------------------------------------------------ elbows
    int DrawElbowUp(ads_point& at, double h, double elbowLength, ads_point& lastPt,
                    double runAngle);
    int DrawElbowDown(ads_point& corner, double halfOD, double leg, ads_point& loopPt, double dir);
    int DrawElbowHorizontal(ads_point& corner, double halfOD, double leg, ads_point& loopPt,
                            double dir);
    int DrawStartElbowDown(const ads_point& corner, double halfOD, double leg, ads_point& loopPt,
                           double dir);
    int DrawStartElbowUp(const ads_point& corner, double halfOD, ads_point& loopPt);

    // ----------------------------------------------------------- fittings
    int DrawValve(ads_point& insertPt, ads_point& curPt, double h, double flangeDia,
                  double flangeLen, double ringThick, double hubHalf, double valveLen, double a,
                  int kind);
    int DrawStrainer(ads_point& insertPt, ads_point& curPt, double h, double flangeDia,
                     double flangeLen, double ringThick, double hubHalf, double strainerLen,
                     double a, int kind, ads_point& centreOut);
    int DrawReducer(const ads_point& dirFrom, const ads_point& inlet, double r1, double r2,
                    double length);
    int DrawPipeCap(ads_point& at, double h, double capLength, double a);
    int DrawTee(double otherHalfOD, int currentBore, int otherBore, ads_point& centre, int teeType,
                double elbowLeg);
    int DrawSafetyValve(ads_point& p, ads_point& r, double halfOD, double flangeDia,
                        double flangeLen, double ringThick, double hubHalfWidth, double valveFace,
                        double arriving, ads_point& loopPt, double leg, int mode);
    int DrawBreakLine(ads_point& p, double halfOD, double arriving, ads_point& loopPt);
    /// One of the break line's two S-shaped marks across the pipe at z.
    void DrawBreakMark(const ads_point& z, double halfOD, double arriving);
    int DrawRouteEnd(const ads_point& p, const ads_point& r, double halfOD);

    // --------------------------------------------------- dimension data
    /// hasColumn18, when given, tells whether the row had a cap length.
    bool ReadDimRow(const std::string& bore, DimRowValues& dest, bool* hasColumn18 = nullptr);
    int CopyDimRow(const DimRowValues& from, DimRowValues& to);
    bool LookupTee(int boreA, int boreB, double& runValue, double& branchValue);

    // ------------------------------------------------------ drawing scale
    bool ReadScaleRecord();
    bool SaveScaleRecord();
    bool SetScaleFromUser();

    // ------------------------------------------------------------ routing
    void RouteStart();  // 开始画管线
    void RunRoutingLoop();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnRButtonUp(UINT flags, CPoint point) override;

private:
    void OnBoreChanged();
    void OnBoreDropDown();
    void OnStart();
    void OnScale();
    void OnQuit();

    /// An in-line fitting picked off the run goes at the current point;
    /// picked on it, the run up to it is drawn unless it goes at the
    /// current point anyway.
    void PlaceOnRun(ads_point& insertPt, const ads_point& curPt, double h, double a);

    struct Route;  // the routing loop's local state
    struct Tee;    // a tee's drawing state

    /// How the fitting dialog ended: 退出 ends the route, 取消 goes back to
    /// the next-point prompt, a chosen fitting is inserted.
    enum class FittingRequest { Quit, Cancelled, Chosen };
    FittingRequest RequestFitting(Route& r);
    /// Asks where the chosen fitting goes; Enter puts it at the current
    /// point. Returns false when the route has ended.
    bool AskInsertionPoint(Route& r);

    /// Draws the leg up to the picked point and the turn there; returns
    /// false when the route has ended.
    bool DrawLegAndTurn(Route& r);
    /// The turn at P toward D: straight on turns down, back turns up,
    /// anything else bends in the drawing plane.
    void ClassifyTurn(Route& r);

    void CompleteTurnUpDrawn(Route& r, double alpha);
    void CompleteTurnForLeg(Route& r);
    void CompleteTurnForFitting(Route& r);
    void DrawStartFitting(Route& r, bool forFitting);
    void CloseRoute();
    /// Inserts the chosen fitting; returns false when the route has ended.
    bool InsertFitting(Route& r);
    /// Puts the fitting at the current point when it goes there, draws a
    /// mating flange onto a flanged outlet it does not bolt to; returns the
    /// direction the fitting lies in.
    double PlaceFitting(Route& r, const kelda::FittingKind& fitting);
    /// Keeps the run's row and reads the other end's; returns false when
    /// the route has ended.
    bool ReadSecondBoreRow(Route& r);
    /// Records the fitting for the material list while drawing it; returns
    /// what DrawFitting returns.
    int RecordAndDrawFitting(Route& r, const kelda::FittingKind& fitting, double alpha, int runBore,
                             int otherBore);
    /// Asks for the next point past the fitting and takes up the bore the
    /// route goes on in; returns false when the route has ended.
    bool AskPastFitting(Route& r, const kelda::FittingKind& fitting, int runBore, int result);
    int DrawFitting(Route& r, const kelda::FittingKind& fitting, double alpha, int runBore,
                    int otherBore);
};
