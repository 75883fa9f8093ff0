/*
 * Two dock panels, one listing the layers and one showing the selection, that read the drawing
 * directly but change it by submitting command lines. Each refresh() rebuilds the widgets from the
 * host's drawing with filling_ set, so that the signals this sets off are not taken for a person's
 * edits. Before submitting, the code checks that the input waits at the Command prompt; otherwise
 * nothing is sent. Typed property values are checked first, and a refused one leaves a message in
 * the note instead of going to the host. An accepted command is not followed by a refresh() here:
 * the widgets follow the drawing when refresh() is called from elsewhere.
 */
#include "modify_panels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "achost/host.h"
#include "achost/properties.h"
#include "window_input.h"

namespace host {

namespace {

// Host strings are UTF-8. Going through c_str() ends the text at the first NUL.
QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }
// Trims as well as converts, so a field holding just spaces counts as empty for the callers.
std::string str(const QString& s) { return s.trimmed().toUtf8().toStdString(); }

// The two special values are shown by the words used for them; another colour is shown as its
// number, so 3 gives "3".
std::string colorText(int c) {
    if (c == kColorByLayer) return "BYLAYER";
    if (c == kColorByBlock) return "BYBLOCK";
    return std::to_string(c);
}

// Four decimals are for reading: moveGrip() sends its points in full precision instead.
std::string pointText(const Vec3& p) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.4f, %.4f", p.x, p.y);
    return buf;
}

// The order must match the header labels set in the constructor. kColumns comes last so that it
// equals the number of columns.
enum Column { kName, kCurrent, kOn, kFrozen, kLocked, kColor, kLinetype, kColumns };

}  // namespace

LayersPanel::LayersPanel(Host& host, WindowInput& input, QWidget* parent)
    : QDockWidget("Layers", parent), host_(host), input_(input) {
    setObjectName("LayersPanel");
    auto* body = new QWidget(this);
    auto* box = new QVBoxLayout(body);
    table_ = new QTableWidget(0, kColumns, body);
    table_->setHorizontalHeaderLabels(
        {"Name", "Current", "On", "Frozen", "Locked", "Color", "Linetype"});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(table_);
    auto* row = new QHBoxLayout;
    name_ = new QLineEdit(body);
    name_->setPlaceholderText("Layer name");
    row->addWidget(name_);
    // The helper captures by reference because it is used just within the constructor. The click
    // handler outlives it and so holds this and f by value.
    auto button = [&](const char* text, void (LayersPanel::*f)()) {
        auto* b = new QPushButton(text, body);
        connect(b, &QPushButton::clicked, this, [this, f] { (this->*f)(); });
        row->addWidget(b);
    };
    button("New", &LayersPanel::makeLayer);
    button("Set current", &LayersPanel::setCurrent);
    button("Rename", &LayersPanel::renameLayer);
    button("Delete", &LayersPanel::deleteLayer);
    box->addLayout(row);
    note_ = new QLabel(body);
    note_->setObjectName("layerNote");
    note_->setWordWrap(true);
    box->addWidget(note_);
    setWidget(body);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // refresh() sets items and check states, which raise this same signal; without the guard,
        // filling the table would submit commands.
        if (filling_) return;
        const int col = item->column();
        // The three columns with check boxes are the ones that can be changed in place.
        if (col != kOn && col != kFrozen && col != kLocked) return;
        const std::string name = str(table_->item(item->row(), kName)->text());
        const bool checked = item->checkState() == Qt::Checked;
        // A tick and its removal are opposite -LAYER options: ticking Frozen on layer Walls
        // submits -LAYER, F, Walls and an empty line, and unticking it sends T instead of F.
        const char* option = col == kOn       ? (checked ? "ON" : "OFF")
                             : col == kFrozen ? (checked ? "F" : "T")
                                              : (checked ? "LO" : "U");
        // The box has already changed on screen. If the host was not at the Command prompt nothing
        // was sent, so the table is filled again to show the layer's real state.
        if (!run({"-LAYER", option, name, ""})) refresh();
    });
    refresh();
}

// The prompt is checked once, before the first line, since the later lines answer the command's
// own prompts. False means that no line was submitted, which lets callers keep the typed name or
// put a check box back.
bool LayersPanel::run(const std::vector<std::string>& lines) {
    if (!input_.waiting() || input_.current().kind != Awaiting::Command) return false;
    for (const auto& l : lines) input_.submit(l);
    return true;
}

// Empty when no row is current or the row has no name item yet; callers take an empty name as
// nothing to do.
std::string LayersPanel::chosenLayer() const {
    const int r = table_->currentRow();
    if (r < 0 || !table_->item(r, kName)) return {};
    return str(table_->item(r, kName)->text());
}

// The name box is cleared only when the lines were submitted, so a name typed while another
// command runs is not lost. The empty last line ends -LAYER.
void LayersPanel::makeLayer() {
    const std::string name = str(name_->text());
    if (!name.empty() && run({"-LAYER", "N", name, ""})) name_->clear();
}

void LayersPanel::setCurrent() {
    const std::string name = chosenLayer();
    if (!name.empty()) run({"-LAYER", "S", name, ""});
}

// Needs both a current row and a typed name. R asks for the old name first and then the new one,
// so the order of the two matters.
void LayersPanel::renameLayer() {
    const std::string from = chosenLayer(), to = str(name_->text());
    if (!from.empty() && !to.empty() && run({"-LAYER", "R", from, to, ""})) name_->clear();
}

// The note is worked out before PURGE is submitted, while the layer is still in the drawing to be
// asked about. PURGE is sent whatever the note says; the host decides.
void LayersPanel::deleteLayer() {
    const std::string name = chosenLayer();
    if (name.empty()) return;
    // The host says the same on the command line; here it is seen beside
    // the button.
    note_->setText(qs(layerDeleteRefusal(host_.drawing(), name)));
    // Unlike the -LAYER calls this has no empty last line: N is the last answer given.
    run({"PURGE", "LA", name, "N"});
}

// Fills the table from nothing but the drawing, in the order of its layers. filling_ must be set
// before the first item is touched and cleared after the last.
void LayersPanel::refresh() {
    filling_ = true;
    const Drawing& d = host_.drawing();
    // Read before the rows are replaced, as it comes from the table's own items. The choice is
    // kept by name, so it follows a layer whose row number changes.
    const std::string chosen = chosenLayer();
    table_->setRowCount(static_cast<int>(d.layers().size()));
    int r = 0;
    for (const auto& l : d.layers()) {
        auto set = [&](int col, const std::string& text) {
            auto* item = new QTableWidgetItem(qs(text));
            table_->setItem(r, col, item);
            return item;
        };
        // The item is in the table before its flags and check state are set, so each of these
        // raises itemChanged; filling_ keeps the handler quiet.
        auto check = [&](int col, bool on) {
            auto* item = set(col, "");
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        };
        set(kName, l.name);
        set(kCurrent, equalsNoCase(l.name, d.currentLayer()) ? "\u2713" : "");
        // A layer that is off has its colour stored negative: -3 shows an empty On box and the
        // colour 3.
        check(kOn, l.color >= 0);
        check(kFrozen, l.frozen);
        check(kLocked, l.locked);
        set(kColor, std::to_string(l.color < 0 ? -l.color : l.color));
        set(kLinetype, l.linetype);
        if (equalsNoCase(l.name, chosen)) table_->selectRow(r);
        ++r;
    }
    table_->resizeColumnsToContents();
    filling_ = false;
}

// ------------------------------------------------------------ Properties

PropertiesPanel::PropertiesPanel(Host& host, WindowInput& input, QWidget* parent)
    : QDockWidget("Properties", parent), host_(host), input_(input) {
    setObjectName("PropertiesPanel");
    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    count_ = new QLabel(body);
    layer_ = new QComboBox(body);
    color_ = new QLineEdit(body);
    linetype_ = new QLineEdit(body);
    ltscale_ = new QLineEdit(body);
    geometry_ = new QLabel(body);
    geometry_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow("Selected", count_);
    form->addRow("Layer", layer_);
    form->addRow("Color", color_);
    form->addRow("Linetype", linetype_);
    form->addRow("Linetype scale", ltscale_);
    form->addRow("Geometry", geometry_);
    firstLabel_ = new QLabel("Start", body);
    secondLabel_ = new QLabel("End", body);
    first_ = new QLineEdit(body);
    second_ = new QLineEdit(body);
    form->addRow(firstLabel_, first_);
    form->addRow(secondLabel_, second_);
    fieldsBox_ = new QWidget(body);
    form->addRow(fieldsBox_);
    note_ = new QLabel(body);
    note_->setObjectName("propertiesNote");
    note_->setWordWrap(true);
    form->addRow(note_);
    // Both fields share one handler; the flag picks the line's end or the circle's radius instead
    // of the start or centre.
    connect(first_, &QLineEdit::editingFinished, this, [this] { moveGrip(false); });
    connect(second_, &QLineEdit::editingFinished, this, [this] { moveGrip(true); });
    setWidget(body);
    // activated comes from a person's choice, not from setCurrentIndex(), so refresh() can set the
    // box without starting CHPROP.
    connect(layer_, &QComboBox::activated, this, [this] {
        if (!filling_) change("LA", str(layer_->currentText()));
    });
    // Each of these fields is tied to the CHPROP option that its value answers. The loop's values
    // are captured by copy because the handlers run long after it ends.
    for (auto [edit, property] : {std::pair{color_, "C"}, {linetype_, "LT"}, {ltscale_, "S"}})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, property] {
            // Left without a change (a *VARIES* among them): nothing to do.
            if (!edit->isModified()) return;
            // Cleared before anything is submitted: editingFinished comes on Enter and again when
            // the field loses focus, and the second one must not repeat the change.
            edit->setModified(false);
            const std::string error =
                chpropValueError(host_.drawing(), property, str(edit->text()));
            if (!error.empty()) return refuse(error);
            change(property, str(edit->text()));
        });
    refresh();
}

void PropertiesPanel::refuse(const std::string& message) {
    // Said here (the host is not asked); the fields show the objects again.
    note_->setText(qs(message));
    // refresh() does not touch the note, so the message stays until a later edit is accepted and
    // clears it.
    refresh();
}

// Does nothing for an empty value or an empty selection. For colour 1 the lines are CHPROP, C, 1
// and an empty line that ends the command.
void PropertiesPanel::change(const std::string& property, const std::string& value) {
    if (filling_ || value.empty() || host_.pickFirst().empty()) return;
    if (!input_.waiting() || input_.current().kind != Awaiting::Command) return;
    note_->clear();
    // CHPROP takes the chosen objects without asking.
    for (const std::string& l : {std::string("CHPROP"), property, value, std::string()})
        input_.submit(l);
}

// Turns a typed coordinate or radius into a grip edit of the one selected object. The grip is
// worked out from the stored geometry, not from the rounded text in the field.
void PropertiesPanel::moveGrip(bool second) {
    if (filling_ || host_.pickFirst().size() != 1) return;
    if (!input_.waiting() || input_.current().kind != Awaiting::Command) return;
    const Entity* e = host_.drawing().findEntity(host_.pickFirst().front());
    if (!e) return;
    QLineEdit* edit = second ? second_ : first_;
    // refresh() fills the fields with setText(), which leaves them unmodified, so just leaving a
    // field does nothing here.
    if (!edit->isModified()) return;
    edit->setModified(false);
    const std::string text = str(edit->text());
    const bool radius = second && holds<CircleGeom>(e->geom);
    // There is no real property behind these fields. The nameless one merely tells
    // fieldValueError() whether to check the text as a length or as a point.
    const PropertyField shape{"", radius ? PropertyField::Length : PropertyField::Point};
    if (const std::string error = fieldValueError(host_.drawing(), shape, text); !error.empty())
        return refuse(error);
    note_->clear();
    Vec3 grip, to;
    // The text is parsed again for its numbers. If that gives none, refresh() puts the object's
    // own values back in the fields.
    if (const auto* l = geomIf<LineGeom>(e->geom)) {
        const auto p = parsePoint(text);
        if (!p) return refresh();
        grip = second ? l->b : l->a;
        to = {p->x, p->y, 0};
    } else if (const auto* c = geomIf<CircleGeom>(e->geom)) {
        if (!second) {
            const auto p = parsePoint(text);
            if (!p) return refresh();
            grip = c->centre;
            to = {p->x, p->y, 0};
        } else {
            const auto r = parseReal(text);
            if (!r || !(*r > 0)) return refresh();
            // The radius is changed through the grip straight to the right of the centre. With
            // centre 2,3 and radius 1.5, typing 2 picks 3.5,3 and moves it to 4,3.
            grip = {c->centre.x + c->radius, c->centre.y, 0};
            to = {c->centre.x + *r, c->centre.y, 0};
        }
    } else {
        return;
    }
    // A value typed again as it was gives no command, and so no empty undo step.
    if (grip.x == to.x && grip.y == to.y) return;
    // A pick on the grip, then the point it goes to, typed (never snapped).
    auto exact = [](const Vec3& p) {
        // Seventeen significant digits bring a double back exactly, so the pick lands on the grip
        // itself and the new point is not rounded.
        char buf[80];
        std::snprintf(buf, sizeof buf, "%.17g,%.17g", p.x, p.y);
        return std::string(buf);
    };
    input_.submit("pick " + exact(grip));
    input_.submit(exact(to));
}

// The keyword must match exactly, case included. A single line or circle has no rows here, so each
// keyword gives null for it.
QLineEdit* PropertiesPanel::field(const std::string& keyword) const {
    for (const auto& f : fields_)
        if (f.keyword == keyword) return f.edit;
    return nullptr;
}

// Rebuilds the rows for the current selection. It may be reached from a signal of one of the old
// fields (a refused value leads to refresh()), so the old widgets must outlive this call.
void PropertiesPanel::fillFields(const std::vector<const Entity*>& chosen) {
    // The old rows go once their signals are done with.
    for (auto& f : fields_) f.edit->disconnect(this);
    fields_.clear();
    // A widget takes a new layout only when it has none, so the old one goes at once. This does
    // not delete the fields in it, which belong to fieldsBox_.
    delete fieldsBox_->layout();
    for (QObject* child : fieldsBox_->children())
        if (child->isWidgetType()) child->deleteLater();
    auto* rows = new QFormLayout(fieldsBox_);
    rows->setContentsMargins(0, 0, 0, 0);
    // A single line or circle has its own two fields above.
    const bool own = chosen.size() == 1 && (holds<LineGeom>(chosen.front()->geom) ||
                                            holds<CircleGeom>(chosen.front()->geom));
    if (own) return;
    for (const PropertyField& f : commonFields(chosen)) {
        // Starts from the first object's value; one object that differs turns it to *VARIES*, and
        // later ones cannot turn it back.
        std::string shown = fieldValue(*chosen.front(), f);
        for (const Entity* e : chosen)
            if (fieldValue(*e, f) != shown) shown = "*VARIES*";
        auto* edit = new QLineEdit(qs(shown), fieldsBox_);
        edit->setObjectName(qs(std::string("field") + f.keyword));
        edit->setReadOnly(f.kind == PropertyField::ReadOnly);
        rows->addRow(qs(f.keyword), edit);
        // The shown text is kept so that editField() can tell a real edit from a field merely
        // left, and can put it back after a refusal.
        fields_.push_back({f.keyword, shown, edit});
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { editField(edit); });
    }
}

// Finds the row by its widget and checks the text against that property of the first chosen object
// before anything is submitted.
void PropertiesPanel::editField(QLineEdit* edit) {
    if (filling_ || edit->isReadOnly()) return;
    const Field* f = nullptr;
    for (const auto& x : fields_)
        if (x.edit == edit) f = &x;
    if (!f) return;
    // Not trimmed, unlike the other fields: it is compared with the shown text exactly, and spaces
    // may be part of the value.
    const std::string text = edit->text().toUtf8().toStdString();
    if (text == f->shown || host_.pickFirst().empty()) return;
    if (!input_.waiting() || input_.current().kind != Awaiting::Command) return;
    const Entity* one = host_.drawing().findEntity(host_.pickFirst().front());
    const std::vector<const Entity*> chosen{one};
    // The keyword stays null when the first object is gone or has no such property, which gives
    // the refusal below.
    PropertyField field{};
    for (const PropertyField& p : one ? commonFields(chosen) : std::vector<PropertyField>{})
        if (f->keyword == p.keyword) field = p;
    const std::string error =
        field.keyword ? fieldValueError(host_.drawing(), field, text) : "Not a property here.";
    if (!error.empty()) {
        // Refused as -PROPERTIES would refuse it; the value stands again.
        note_->setText(qs(error));
        edit->setText(qs(f->shown));
        return;
    }
    note_->clear();
    // -PROPERTIES takes the chosen objects without asking.
    for (const std::string& l :
         {std::string("-PROPERTIES"), std::string(f->keyword), text, std::string()})
        input_.submit(l);
}

// Rebuilds the whole panel from the pick-first selection. Each way out must clear filling_, or
// later edits would be ignored.
void PropertiesPanel::refresh() {
    filling_ = true;
    const Drawing& d = host_.drawing();
    std::vector<const Entity*> chosen;
    // A handle that is no longer in the drawing is left out, so the count is of objects that
    // exist.
    for (auto h : host_.pickFirst())
        if (const Entity* e = d.findEntity(h)) chosen.push_back(e);
    count_->setText(QString::number(chosen.size()));
    fillFields(chosen);
    layer_->clear();
    for (const auto& l : d.layers()) layer_->addItem(qs(l.name));
    const bool any = !chosen.empty();
    const Entity* one = chosen.size() == 1 ? chosen.front() : nullptr;
    const auto* oneLine = one ? geomIf<LineGeom>(one->geom) : nullptr;
    const auto* oneCircle = one ? geomIf<CircleGeom>(one->geom) : nullptr;
    // The two rows serve lines and circles alike; for another kind, or several objects, they are
    // hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{firstLabel_, secondLabel_, first_, second_})
        w->setVisible(oneLine || oneCircle);
    firstLabel_->setText(oneCircle ? "Centre" : "Start");
    secondLabel_->setText(oneCircle ? "Radius" : "End");
    if (oneLine) {
        first_->setText(qs(pointText(oneLine->a)));
        second_->setText(qs(pointText(oneLine->b)));
    } else if (oneCircle) {
        first_->setText(qs(pointText(oneCircle->centre)));
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.4f", oneCircle->radius);
        second_->setText(buf);
    }
    layer_->setEnabled(any);
    color_->setEnabled(any);
    linetype_->setEnabled(any);
    ltscale_->setEnabled(any);
    // common() reads the first chosen object, so an empty selection must leave before it.
    if (!any) {
        color_->clear();
        linetype_->clear();
        ltscale_->clear();
        geometry_->clear();
        filling_ = false;
        return;
    }
    // One value where all agree, else *VARIES*.
    auto common = [&](auto get) -> std::string {
        const std::string first = get(*chosen.front());
        for (const Entity* e : chosen)
            if (get(*e) != first) return "*VARIES*";
        return first;
    };
    const std::string layer = common([](const Entity& e) { return e.layer.str(); });
    // *VARIES* is normally no entry of the list: findText() then gives -1 and the box shows no
    // layer.
    layer_->setCurrentIndex(layer_->findText(qs(layer)));
    color_->setText(qs(common([](const Entity& e) { return colorText(e.color); })));
    linetype_->setText(qs(common([](const Entity& e) { return e.linetype.str(); })));
    ltscale_->setText(qs(common([](const Entity& e) {
        char buf[40];
        // Compared as text, so scales that agree to four decimals count as equal.
        std::snprintf(buf, sizeof buf, "%.4f", e.linetypeScale());
        return std::string(buf);
    })));
    std::string g;
    // The summary is for a single object. Rotation is stored in radians and shown in degrees: a
    // quarter turn reads 90.000000.
    if (chosen.size() == 1) {
        const Entity& e = *chosen.front();
        g = entityTypeName(e);
        if (const auto* l = geomIf<LineGeom>(e.geom))
            g += "\nStart " + pointText(l->a) + "\nEnd " + pointText(l->b);
        else if (const auto* c = geomIf<CircleGeom>(e.geom))
            g += "\nCentre " + pointText(c->centre) + "\nRadius " + std::to_string(c->radius);
        else if (const auto* a = geomIf<ArcGeom>(e.geom))
            g += "\nCentre " + pointText(a->centre) + "\nRadius " + std::to_string(a->radius);
        else if (const auto* t = geomIf<TextGeom>(e.geom))
            g += "\nText " + t->text + "\nHeight " + std::to_string(t->height) + "\nAt " +
                 pointText(t->position);
        else if (const auto* i = geomIf<InsertGeom>(e.geom))
            g += "\nBlock " + i->block + "\nAt " + pointText(i->position) + "\nRotation " +
                 std::to_string(i->rotation * 180.0 / M_PI);
    }
    geometry_->setText(qs(g));
    filling_ = false;
}

}  // namespace host
