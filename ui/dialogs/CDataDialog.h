#pragma once

#include <QDialog>

namespace zorvi {

class DataExchange;

// A modal dialog whose values live in public members: exec() loads the controls from the
// members, and OK (or Enter) stores them back with validation; the dialog only closes with
// Accepted once the whole store pass succeeded.
class CDataDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CDataDialog(QWidget* parent = nullptr);

    // false: members to controls; true: controls to members. Returns false when a check failed.
    bool UpdateData(bool save);

    int exec() override;
    void accept() override;

  protected:
    virtual void DoDataExchange(DataExchange& dx) = 0;
};

}  // namespace zorvi
