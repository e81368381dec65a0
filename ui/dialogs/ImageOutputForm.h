#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zorvi {

class DataExchange;

// The image-output settings as the dialog and the option window's page both show them: the
// size of saved images and the automatic save. The three exchanges are separate because the
// dialog and the page check them in different orders.
class ImageOutputForm {
  public:
    // Adds the two groups to layout. fixedUnitName names the "fixed unit length" button,
    // which the dialog and the page name differently.
    void Build(QWidget* parent, QBoxLayout* layout, const QString& fixedUnitName);
    // Width and height, each 5 to 10000.
    void ExchangeSize(DataExchange& dx, int& width, int& height);
    // 0 given size, 1 fixed unit length.
    void ExchangeSizeMode(DataExchange& dx, int& fixedUnit);
    // The check box and the file type (0 BMP, 1 PNG, 2 JPG, 3 TIFF).
    void ExchangeAutoSave(DataExchange& dx, int& autoSave, int& autoSaveType);

  private:
    QList<QRadioButton*> sizeModes_;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QCheckBox* autoSaveCheck_ = nullptr;
    QList<QRadioButton*> types_;
};

}  // namespace zorvi
