// The settings a toggle prompt offers (MATCHPROP's Settings) as check
// boxes: what is chosen goes to the host as the keywords a script would
// type to toggle them, then Enter.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;

namespace host {

class SettingsDialog : public QDialog {
public:
    SettingsDialog(const std::vector<std::pair<std::string, bool>>& toggles, QWidget* parent);
    /// The keywords of the settings changed since the dialog opened.
    std::vector<std::string> changed() const;
    /// The check box of a setting by its keyword, or null.
    QCheckBox* box(const std::string& keyword) const;

private:
    std::vector<std::pair<std::string, bool>> toggles_;
    std::vector<QCheckBox*> boxes_;
};

}  // namespace host
