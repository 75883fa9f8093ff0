// The window's dialog of a toggle prompt's settings.
#include "settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace host {

namespace {

/// A keyword as a label: "LAyer" as "Layer", "ltScale" as "Ltscale".
QString label(const std::string& keyword) {
    QString s = QString::fromUtf8(keyword.c_str()).toLower();
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

}  // namespace

SettingsDialog::SettingsDialog(const std::vector<std::pair<std::string, bool>>& toggles,
                               QWidget* parent)
    : QDialog(parent), toggles_(toggles) {
    setObjectName("propertySettings");
    setWindowTitle("Property Settings");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Properties matched", this);
    auto* boxes = new QVBoxLayout(group);
    for (const auto& [keyword, on] : toggles_) {
        auto* b = new QCheckBox(label(keyword), group);
        b->setObjectName(QString::fromUtf8(keyword.c_str()));
        b->setChecked(on);
        boxes->addWidget(b);
        boxes_.push_back(b);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::vector<std::string> SettingsDialog::changed() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        if (boxes_[i]->isChecked() != toggles_[i].second) out.push_back(toggles_[i].first);
    return out;
}

QCheckBox* SettingsDialog::box(const std::string& keyword) const {
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i].first == keyword) return boxes_[i];
    return nullptr;
}

}  // namespace host
