// The docked Layers and Properties panels. What they do goes to the host as
// the commands a person would type (-LAYER, CHPROP), so that each change is
// one undo step and a recorded session replays it.
#pragma once

#include <QDockWidget>
#include <string>
#include <vector>

class QTableWidget;
class QLineEdit;
class QLabel;
class QComboBox;
class QFormLayout;

namespace host {

class Host;
class WindowInput;
struct Entity;

class LayersPanel : public QDockWidget {
public:
    LayersPanel(Host& host, WindowInput& input, QWidget* parent);
    /// Shows the drawing's layers as they are now.
    void refresh();
    QTableWidget* table() const { return table_; }
    QLineEdit* nameEdit() const { return name_; }
    /// The panel's buttons: a new layer of the typed name, the chosen layer
    /// made current, the chosen layer renamed to the typed name, the chosen
    /// layer deleted (PURGE; a layer still needed stays, and the note
    /// below the buttons says why).
    void makeLayer();
    void setCurrent();
    void renameLayer();
    void deleteLayer();
    QLabel* note() const { return note_; }

private:
    /// Lines typed at the Command prompt, when the host waits there.
    bool run(const std::vector<std::string>& lines);
    std::string chosenLayer() const;
    Host& host_;
    WindowInput& input_;
    QTableWidget* table_;
    QLineEdit* name_;
    QLabel* note_;
    bool filling_ = false;
};

class PropertiesPanel : public QDockWidget {
public:
    PropertiesPanel(Host& host, WindowInput& input, QWidget* parent);
    /// Shows the pick-first selection's properties.
    void refresh();
    QComboBox* layerBox() const { return layer_; }
    QLineEdit* colorEdit() const { return color_; }
    QLabel* geometryLabel() const { return geometry_; }
    /// A single line's start and end, a single circle's centre and radius,
    /// edited by dragging the grip there (the grip edit a person would do).
    QLineEdit* firstEdit() const { return first_; }
    QLineEdit* secondEdit() const { return second_; }
    /// The field of the chosen objects' own property (a text's Height, an
    /// insert's Xscale: the keyword of -PROPERTIES), or null when not
    /// shown. A value typed there goes to -PROPERTIES; one it would refuse
    /// is refused here, said in note(), and the field shows the value again.
    QLineEdit* field(const std::string& keyword) const;
    QLabel* note() const { return note_; }

private:
    void change(const std::string& property, const std::string& value);
    /// A value refused: the message beside the fields, which show the
    /// chosen objects again.
    void refuse(const std::string& message);
    Host& host_;
    WindowInput& input_;
    QLabel* count_;
    QComboBox* layer_;
    QLineEdit* color_;
    QLineEdit* linetype_;
    QLineEdit* ltscale_;
    QLabel* geometry_;
    QLabel* firstLabel_;
    QLabel* secondLabel_;
    QLineEdit* first_;
    QLineEdit* second_;
    bool filling_ = false;
    void moveGrip(bool second);
    /// The rows of the kind's own properties, made again for the objects.
    void fillFields(const std::vector<const Entity*>& chosen);
    void editField(QLineEdit* edit);
    QWidget* fieldsBox_;
    QLabel* note_;
    struct Field {
        std::string keyword;
        std::string shown;
        QLineEdit* edit;
    };
    std::vector<Field> fields_;
};

}  // namespace host
