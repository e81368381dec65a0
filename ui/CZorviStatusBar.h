#pragma once

#include <QStatusBar>
#include <QString>

#include "engine/labelling/ClusterFinder.h"
#include "engine/lattice/StatusReporter.h"
#include "render/Emphasis.h"

class QLabel;
class QMenu;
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
    // position i, whose cluster is info; "：クラスター = 計数中…" ends it while the cluster is
    // being counted (info.size below 0).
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

    // A message that the idle pass leaves in place until the next activity message; detail,
    // when given, is the pane's tooltip while the message stays.
    void SetHeldMessage(const QString& text, const QString& detail = {});
    void SetHeldText(const std::string& text) override {
        SetHeldMessage(QString::fromStdString(text));
    }

    // The idle pass of the event loop: the idle message comes back.
    void OnIdle();

    // The legend of what the picture singles out (orange, the selection's colours, faded),
    // shown beside the summary while anything is; mode None hides it.
    void SetLegend(Emphasis::Mode mode, std::int64_t selectedSize = 0);
    // The scale of the grey levels that stand for the values where their texts do not fit,
    // shown beside it while the picture shows values so.
    void SetValueScale(bool shown);
    QString LegendText() const;
    // The context menu of a text pane (the message, the simulation or the cluster line):
    // "コピー" puts the pane's text on the clipboard. The caller owns the menu.
    QMenu* PaneMenu(QLabel* pane);

    QString MessageText() const;
    QString InfoPaneText() const;
    int Progress() const { return m_nProgress; }

  private:
    void SetMessage(const QString& text);
    void ShowClusterPane();
    void ShowLegend();

    QLabel* message_;
    QLabel* info_;
    QLabel* cluster_;
    QLabel* legend_;
    QString emphasisLegend_;
    QString valueLegend_;
    QString elementText_;
    QString summaryText_;
    QProgressBar* progress_;
    int m_nProgress = 0;
    bool held_ = false;
};

}  // namespace zorvi
