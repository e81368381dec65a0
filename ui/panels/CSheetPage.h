#pragma once

#include <QWidget>

namespace zorvi {

class DataExchange;

// One tab of the option window. Its controls are filled from its members the first time
// the tab is shown; until then the page counts as not created, and nothing reads it.
class CSheetPage : public QWidget {
    Q_OBJECT
  public:
    CSheetPage(const QString& caption, QWidget* parent = nullptr);

    bool Created() const { return created_; }
    // false: members to controls; true: controls to members, with checks. Returns false
    // when a check failed.
    bool UpdateData(bool save);

  protected:
    virtual void DoDataExchange(DataExchange& dx) = 0;
    void showEvent(QShowEvent* event) override;

  private:
    bool created_ = false;
};

}  // namespace zorvi
