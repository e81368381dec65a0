#pragma once

#include <QList>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zorvi {

class DataExchange;

// The simulation parameters as the settings dialog and the option window's page both show
// them: kind, size, probability and lattice.
class ParameterForm {
  public:
    // Adds a row with the kind group and the two edits, then the lattice group, to layout.
    void Build(QWidget* parent, QBoxLayout* layout);
    // Kind, size (1 to 10000), probability (0 to 1), lattice, in that order.
    void Exchange(DataExchange& dx, int& kind, int& size, double& probability, int& lattice);
    // The seed row: fixed 0 or 1, and the seed as a signed 32-bit number.
    void ExchangeSeed(DataExchange& dx, int& fixedSeed, int& seed);

  private:
    QList<QRadioButton*> kinds_;
    QLineEdit* sizeEdit_ = nullptr;
    QLineEdit* probabilityEdit_ = nullptr;
    QList<QRadioButton*> lattices_;
    QCheckBox* fixedSeedCheck_ = nullptr;
    QLineEdit* seedEdit_ = nullptr;
};

}  // namespace zorvi
