#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zorvi {
class FrameKeyFilter;
class SettingsTarget;
}  // namespace zorvi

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

// Paints the bar's background and gives it the single row its controls stand in.
QHBoxLayout* Row(QWidget* bar);

// The probability box "確率", wide enough for eight decimals, with its label, added to row.
QLineEdit* ProbabilityEdit(QWidget* bar, QBoxLayout* row);

// Watches every key of the bar (call after its controls exist): the main window's
// accelerators first, then Enter or Return calls enter, and Escape does nothing, since a bar
// neither closes nor hides.
FrameKeyFilter* InstallKeys(QWidget* bar, SettingsTarget& target, std::function<void()> enter);

}  // namespace zorvi::bar_parts
