#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

class QBoxLayout;
class QRadioButton;
class QWidget;

namespace zorvi::bar_parts {

// The bars' background where no platform theme gives one.
inline QColor Background() {
    return QColor(211, 218, 237);
}

// A radio group in a holder of its own (so it is exclusive apart from the bar's other
// groups), added to layout. Button i is named names[i].
QList<QRadioButton*> RadioGroup(QWidget* parent, QBoxLayout* layout, const QStringList& texts,
                                const QStringList& names);

// Paints the bar's background colour behind every control.
void PaintBackground(QWidget* bar);

}  // namespace zorvi::bar_parts
