#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zorvi {
struct LatticeFacts;
}

namespace zorvi::dialog_parts {

// Small builders shared by the settings dialogs: every control gets an object name so that
// tests and the keyboard order can find it.
QRadioButton* Radio(QWidget* parent, const QString& text, const QString& name);
QLineEdit* Edit(QWidget* parent, const QString& name);
QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// "OK" (default) and "キャンセル", wired to accept and reject, added at the bottom of layout.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout);
// The object name of a lattice's radio button: "latticeSquare", "latticeCarpet", ...
QString LatticeButtonName(const LatticeFacts& lattice);

}  // namespace zorvi::dialog_parts
