#include "BackgroundRun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

namespace zorvi {

BackgroundRun::~BackgroundRun() {
    StopAndWait();
}

void BackgroundRun::Attach(QWidget* inputs, QPushButton* run, QPushButton* cancel,
                           QProgressBar* progress) {
    inputs_ = inputs;
    run_ = run;
    cancel_button_ = cancel;
    progress_ = progress;
    cancel_button_->setEnabled(false);
}

BackgroundRun::Controls BackgroundRun::Build(QVBoxLayout* layout, QWidget* inputs,
                                             const QString& prefix, const QString& runText,
                                             const QString& cancelText,
                                             const std::vector<std::pair<QString, QString>>& more) {
    QWidget* owner = layout->parentWidget();
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(inputs, 1);
    auto* buttons = new QVBoxLayout;
    Controls c;
    c.run = new QPushButton(runText, owner);
    c.run->setObjectName(prefix + QStringLiteral("Run"));
    c.cancel = new QPushButton(cancelText, owner);
    c.cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    buttons->addWidget(c.run);
    buttons->addWidget(c.cancel);
    for (const auto& [text, name] : more) {
        c.more.push_back(new QPushButton(text, owner));
        c.more.back()->setObjectName(name);
        buttons->addWidget(c.more.back());
    }
    buttons->addStretch();
    top->addLayout(buttons);

    c.progress = new QProgressBar(owner);
    c.progress->setObjectName(prefix + QStringLiteral("Progress"));
    c.progress->setRange(0, 100);
    c.progress->setValue(0);
    layout->addWidget(c.progress);
    c.summary = new QLabel(owner);
    c.summary->setObjectName(prefix + QStringLiteral("Summary"));
    c.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(c.summary);
    Attach(inputs, c.run, c.cancel, c.progress);
    return c;
}

void BackgroundRun::Start(std::function<void()> work, std::function<void()> finished) {
    if (Running()) return;
    cancel_.store(false);
    progress_->setValue(0);
    Lock(true);
    thread_ = QThread::create(std::move(work));
    connect(thread_, &QThread::finished, this, [this, finished = std::move(finished)] {
        thread_->deleteLater();
        thread_ = nullptr;
        Lock(false);
        finished();
    });
    thread_->start();
}

void BackgroundRun::SetProgress(int percent, const QString& format) {
    QMetaObject::invokeMethod(
        progress_,
        [bar = progress_, percent, format] {
            bar->setValue(percent);
            if (!format.isEmpty()) bar->setFormat(format);
        },
        Qt::QueuedConnection);
}

void BackgroundRun::StopAndWait() {
    if (!thread_) return;
    cancel_.store(true);
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

void BackgroundRun::Lock(bool locked) {
    inputs_->setEnabled(!locked);
    run_->setEnabled(!locked);
    cancel_button_->setEnabled(locked);
}

}  // namespace zorvi
