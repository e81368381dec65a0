#include "DialogParts.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/lattice/LatticeKind.h"

namespace zorvi::dialog_parts {

QRadioButton* Radio(QWidget* parent, const QString& text, const QString& name) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

void AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel =
        new QPushButton(QCoreApplication::translate("DialogParts", "キャンセル"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter presses the focused button: on "キャンセル" it cancels. Elsewhere it presses "OK".
    cancel->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

QString LatticeButtonName(const LatticeFacts& lattice) {
    QString name = QString::fromLatin1(lattice.name);
    name[0] = name[0].toUpper();
    return QStringLiteral("lattice") + name;
}

}  // namespace zorvi::dialog_parts
