// Dialog templates and pictures of the heat exchanger and horizontal vessel.
#include <string>

#include "resources.h"

namespace kelda {

namespace {

ControlTemplate control(int id, ControlKind kind, const std::string& text) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    return c;
}

// Line art for the pictures: a small SVG writer.
class Sketch {
public:
    Sketch(int width, int height) {
        svg_ = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
               "' height='" + std::to_string(height) + "' viewBox='0 0 " + std::to_string(width) +
               " " + std::to_string(height) +
               "'><g fill='none' stroke='black' stroke-width='1.5' font-size='11'>";
    }
    void Line(int x1, int y1, int x2, int y2, bool centre = false) {
        svg_ +=
            "<line x1='" + n(x1) + "' y1='" + n(y1) + "' x2='" + n(x2) + "' y2='" + n(y2) + "'" +
            (centre ? " stroke='blue' stroke-width='0.8' stroke-dasharray='12 3 2 3'" : "") + "/>";
    }
    /// A dished head from (x, y1) to (x, y2) bulging to apex x + depth.
    void Head(int x, int y1, int y2, int depth) {
        svg_ += "<path d='M" + n(x) + "," + n(y1) + " Q" + n(x + 2 * depth) + "," +
                n((y1 + y2) / 2) + " " + n(x) + "," + n(y2) + "'/>";
    }
    void Rect(int x, int y, int w, int h) {
        svg_ +=
            "<rect x='" + n(x) + "' y='" + n(y) + "' width='" + n(w) + "' height='" + n(h) + "'/>";
    }
    void Text(int x, int y, const std::string& text, const char* colour = "black") {
        svg_ += "<text x='" + n(x) + "' y='" + n(y) + "' stroke='none' fill='" + colour + "'>" +
                text + "</text>";
    }
    /// A horizontal dimension from x1 to x2 at height y, its letter above.
    void HDim(int x1, int x2, int y, const std::string& letter) {
        svg_ += "<g stroke='green' stroke-width='0.8'>";
        Line(x1, y, x2, y);
        Line(x1, y - 4, x1, y + 4);
        Line(x2, y - 4, x2, y + 4);
        svg_ += "</g>";
        Text((x1 + x2) / 2 - 3, y - 3, letter, "green");
    }
    void VDim(int x, int y1, int y2, const std::string& letter) {
        svg_ += "<g stroke='green' stroke-width='0.8'>";
        Line(x, y1, x, y2);
        Line(x - 4, y1, x + 4, y1);
        Line(x - 4, y2, x + 4, y2);
        svg_ += "</g>";
        Text(x + 4, (y1 + y2) / 2 + 4, letter, "green");
    }
    void FlangePair(int x, int yc, int half) {
        Rect(x, yc - half, 5, 2 * half);
        Rect(x + 10, yc - half, 5, 2 * half);
    }
    void Saddle(int x, int yc, int half) { Rect(x - 5, yc - half, 10, 2 * half); }
    std::string Done() { return svg_ + "</g></svg>"; }

private:
    static std::string n(int v) { return std::to_string(v); }
    std::string svg_;
};

// The three exchanger forms one above the other, each with A to E and the
// insertion point at the first saddle.
std::string ExchangerPicture() {
    Sketch s(360, 330);
    const int left = 30, right = 330, a = 120, b = 260;  // left end, apex, saddles
    for (int form = 1; form <= 3; ++form) {
        const int yc = 55 + 105 * (form - 1), r = 20;
        s.Text(2, yc - 36, "型式" + std::to_string(form));
        int x = left + 10;  // where the left end's walls begin
        if (form == 3) {
            s.FlangePair(left, yc, 24);
            x = left + 15;
        } else {
            s.Head(left + 10, yc - r, yc + r, -10);
        }
        const int flange = 70;
        s.Line(x, yc - r, flange, yc - r);
        s.Line(x, yc + r, flange, yc + r);
        s.FlangePair(flange, yc, 24);
        int shell = flange + 15;
        if (form != 1) {
            s.Line(shell, yc - r, 285, yc - r);
            s.Line(shell, yc + r, 285, yc + r);
            s.FlangePair(285, yc, 24);
            shell = 300;
        }
        s.Line(shell, yc - r, right - 10, yc - r);
        s.Line(shell, yc + r, right - 10, yc + r);
        s.Head(right - 10, yc - r, yc + r, 10);
        s.Saddle(a, yc, 16);
        s.Saddle(b, yc, 16);
        s.Line(left - 6, yc, right + 6, yc, true);
        s.Line(a, yc - 26, a, yc + 26, true);
        s.Line(b, yc - 26, b, yc + 26, true);
        s.HDim(flange + 5, a, yc - 30, "D");
        s.VDim(right + 14, yc - r, yc + r, "E");
        s.HDim(left, a, yc + 34, "A");
        s.HDim(a, b, yc + 34, "B");
        s.HDim(left, right, yc + 46, "C");
        s.Text(a + 6, yc - 6, "插入点", "red");
    }
    return s.Done();
}

// The vessel on two saddles: D above it, E at the right head, A, B and C
// below it, the insertion point at the first saddle.
std::string VesselPicture() {
    Sketch s(300, 180);
    const int yc = 80, r = 30, t0 = 50, t1 = 250, a = 100, b = 200;  // tangent lines, saddles
    s.Head(t0, yc - r, yc + r, -20);
    s.Head(t1, yc - r, yc + r, 20);
    s.Line(t0, yc - r, t1, yc - r);
    s.Line(t0, yc + r, t1, yc + r);
    s.Saddle(a, yc, 24);
    s.Saddle(b, yc, 24);
    s.Line(t0 - 28, yc, t1 + 28, yc, true);
    s.Line(a, yc - 40, a, yc + 40, true);
    s.Line(b, yc - 40, b, yc + 40, true);
    s.Text(a + 4, yc - 6, "插入点", "red");
    s.HDim(t0 - 20, t1 + 20, yc - 48, "D");
    s.VDim(t1 + 32, yc - r, yc + r, "E");
    s.HDim(t0, a, yc + 50, "A");
    s.HDim(a, b, yc + 50, "B");
    s.HDim(t0, t1, yc + 66, "C");
    return s.Done();
}

// A label "尺寸X" and its edit, starting at 0, for each of the five sizes.
void AddSizeEdits(DialogTemplate& dialog, const int (&ids)[5]) {
    const char* letters[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
        dialog.controls.push_back(
            control(-1, ControlKind::Static, std::string("尺寸") + letters[i]));
        dialog.controls.push_back(control(ids[i], ControlKind::Edit, "0"));
    }
}

}  // namespace

void AddExchangerVesselTemplates(ModuleResources& resources) {
    using K = ControlKind;

    DialogTemplate exchanger;
    exchanger.id = IDD_EXCHANGE;
    exchanger.caption = kCaption;
    exchanger.controls.push_back(control(-1, K::Picture, ""));
    exchanger.controls.back().bitmap = IDB_EXCHANGER;
    exchanger.controls.push_back(control(IDC_EXCHANGE_TYPE1, K::RadioButton, "型式1"));
    exchanger.controls.back().group = true;
    exchanger.controls.push_back(control(IDC_EXCHANGE_TYPE2, K::RadioButton, "型式2"));
    exchanger.controls.push_back(control(IDC_EXCHANGE_TYPE3, K::RadioButton, "型式3"));
    AddSizeEdits(exchanger, {IDC_EXCHANGE_SIZE_A, IDC_EXCHANGE_SIZE_B, IDC_EXCHANGE_SIZE_C,
                             IDC_EXCHANGE_SIZE_D, IDC_EXCHANGE_SIZE_E});
    exchanger.controls.push_back(control(IDC_EXCHANGE_OK, K::PushButton, "确定"));
    resources.dialogs.push_back(std::move(exchanger));

    DialogTemplate vessel;
    vessel.id = IDD_WOVESSEL;
    vessel.caption = kCaption;
    vessel.controls.push_back(control(-1, K::Picture, ""));
    vessel.controls.back().bitmap = IDB_WOVESSEL;
    AddSizeEdits(vessel, {IDC_WOVESSEL_SIZE_A, IDC_WOVESSEL_SIZE_B, IDC_WOVESSEL_SIZE_C,
                          IDC_WOVESSEL_SIZE_D, IDC_WOVESSEL_SIZE_E});
    vessel.controls.push_back(control(IDC_WOVESSEL_OK, K::PushButton, "确定"));
    resources.dialogs.push_back(std::move(vessel));

    resources.bitmaps[IDB_EXCHANGER] = ExchangerPicture();
    resources.bitmaps[IDB_WOVESSEL] = VesselPicture();
}

}  // namespace kelda
