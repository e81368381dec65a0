#include "BarParts.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace zorvi::bar_parts {

QList<QRadioButton*> RadioGroup(QWidget* parent, QBoxLayout* layout, const QStringList& texts,
                                const QStringList& names) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    QList<QRadioButton*> group;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], holder);
        r->setObjectName(names[i]);
        // A bar keeps its texts whole; it is the window that must make room.
        r->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(r);
        group << r;
    }
    layout->addWidget(holder);
    return group;
}

void PaintBackground(QWidget* bar) {
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Background());
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
}

}  // namespace zorvi::bar_parts
