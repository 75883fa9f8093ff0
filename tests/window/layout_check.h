// The check that a dialog on screen is laid out: every visible control
// (button, list, label, field) inside the dialog, no two overlapping, and no
// text wider than its control at the default font.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <vector>

namespace testing_support {

// Collects the visible leaf controls at any depth, checks each for position and text width, then
// compares them in pairs. The dialog must already be shown: children of a hidden one are not
// visible, so nothing would be checked.
inline void ExpectLaidOut(QWidget* d) {
    ASSERT_NE(d, nullptr);
    std::vector<QWidget*> leaves;
    for (QWidget* child : d->findChildren<QWidget*>()) {
        if (!child->isVisible()) continue;
        // Containers are left out because they would overlap their own contents, as would a combo
        // box and its inner line edit.
        const bool leaf =
            qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QLabel*>(child) ||
            (qobject_cast<QLineEdit*>(child) && !qobject_cast<QComboBox*>(child->parentWidget()));
        if (!leaf) continue;
        leaves.push_back(child);
        const QRect r(child->mapTo(d, QPoint(0, 0)), child->size());
        EXPECT_TRUE(d->rect().contains(r)) << "outside: " << child->metaObject()->className();
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(child)) text = b->text();
        // A label with a picture leaves the text empty, so its width check passes.
        if (auto* l = qobject_cast<QLabel*>(child); l && l->pixmap().isNull()) text = l->text();
        const QFontMetrics fm(child->font());
        // The indicator takes 20 pixels of the width: a check box 100 wide leaves 80 for text.
        const int room = qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child)
                             ? child->width() - 20
                             : child->width();
        EXPECT_LE(fm.horizontalAdvance(text), room) << "clipped: " << text.toStdString();
    }
    for (std::size_t i = 0; i < leaves.size(); ++i)
        for (std::size_t j = i + 1; j < leaves.size(); ++j) {
            // Touching is allowed: a control at x 0 and 10 wide covers pixels 0 to 9, so a
            // neighbour may start at 10.
            const QRect a(leaves[i]->mapTo(d, QPoint(0, 0)), leaves[i]->size());
            const QRect b(leaves[j]->mapTo(d, QPoint(0, 0)), leaves[j]->size());
            EXPECT_FALSE(a.intersects(b)) << leaves[i]->metaObject()->className() << " and "
                                          << leaves[j]->metaObject()->className();
        }
}

}  // namespace testing_support
