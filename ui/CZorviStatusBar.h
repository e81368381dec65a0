#pragma once

#include <QStatusBar>
#include <QString>

#include "ClusterFinder.h"
#include "StatusReporter.h"

class QLabel;
class QProgressBar;

namespace zorvi {

class CZorviDoc;

// The status bar: the activity message (300 px), the summary of the simulation (the rest)
// and a progress bar (100 px, 0 to 100, no text). Every change is painted at once, because
// runs and rebuilds block the event loop while they report.
class CZorviStatusBar : public QStatusBar, public StatusReporter {
    Q_OBJECT
  public:
    explicit CZorviStatusBar(QWidget* parent = nullptr);

    static QString IdleMessage();
    // "正方格子：ボンド パーコレーション：大きさ = 25, 確率 = 0.500, ランダムネス = 123"
    static QString InfoText(const CZorviDoc& doc);

    // "サイト (3, 4)：値 = 0.123456：開：色 = 5：クラスター = 17：貫通なし" for the element at
    // position i, whose cluster is info.
    static QString ElementText(const CZorviDoc& doc, std::int64_t i, const ClusterInfo& info);
    // "クラスター数 = 12：最大 = 345 (12.3%)：貫通 = 上下・左右" for the document's lattice, from
    // what its labelling found.
    static QString SummaryText(const CZorviDoc& doc);

    void UpdateInfoText(const CZorviDoc& doc);
    // The cluster pane shows the element under the cursor while there is one (text not
    // empty), otherwise the summary of the lattice.
    void SetElementText(const QString& text);
    void SetSummaryText(const QString& text);
    QString ClusterPaneText() const;
    void SetStatusText(const std::string& text) override;
    void ResetProgress() override;
    void StepProgress(std::int64_t i, std::int64_t total) override;

    // A message that the idle pass leaves in place until the next activity message.
    void SetHeldMessage(const QString& text);
    void SetHeldText(const std::string& text) override {
        SetHeldMessage(QString::fromStdString(text));
    }

    // The idle pass of the event loop: the idle message comes back.
    void OnIdle();

    QString MessageText() const;
    QString InfoPaneText() const;
    int Progress() const { return m_nProgress; }

  private:
    void SetMessage(const QString& text);
    void ShowClusterPane();

    QLabel* message_;
    QLabel* info_;
    QLabel* cluster_;
    QString elementText_;
    QString summaryText_;
    QProgressBar* progress_;
    int m_nProgress = 0;
    bool held_ = false;
};

}  // namespace zorvi
