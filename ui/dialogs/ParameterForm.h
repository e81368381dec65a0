#pragma once

#include <QCoreApplication>
#include <QList>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zorvi {

class CZorviDoc;
class DataExchange;
struct SimulationParameters;

// The simulation parameters as the settings dialog and the option window's page both show
// them: kind, size, probability and lattice, and the seed row.
class ParameterForm {
    Q_DECLARE_TR_FUNCTIONS(ParameterForm)

  public:
    // What the form shows, as the dialog and the page hold it.
    struct Values {
        int kind = 0;              // the radio of a Percolation: 0 bond, 1 site
        int size = 25;             // lattice size N, 1 to 10000
        double probability = 0.5;  // open probability, 0 to 1
        int lattice = 0;    // the LatticeType value: 0 square, 1 carpet, 2 triangular, 3 honeycomb
        int fixedSeed = 0;  // 1: every run takes seed
        int seed = 0;       // the fixed seed, as a signed 32-bit number
        // The seed of the lattice on screen, which the button "現在の乱数" copies into the
        // seed's box; none without a lattice. Never written back.
        bool hasCurrentSeed = false;
        int currentSeed = 0;
    };
    // The one mapping between the parameters and the form, both ways. WriteTo marks only the
    // settings whose value differs, and takes the seed only while it is fixed.
    static Values From(const SimulationParameters& params);
    static void WriteTo(const Values& values, SimulationParameters& params);
    // Takes the seed of the document's lattice, when one is on screen, as the current seed,
    // and starts the seed's box at it, so that pinning the lattice on screen is one tick.
    static void TakeCurrentSeed(Values& values, const CZorviDoc& doc);
    // The current seed as values hold it, for a form that is already shown (the seed's box
    // keeps what it holds).
    void SetCurrentSeed(const Values& values);

    // Adds a row with the kind group and the two edits, then the lattice group and the seed
    // row, to layout.
    void Build(QWidget* parent, QBoxLayout* layout);
    // Kind, size (1 to 10000), probability (0 to 1), lattice, then the seed row, in that order.
    void Exchange(DataExchange& dx, Values& values);

  private:
    QList<QRadioButton*> kinds_;
    QLineEdit* sizeEdit_ = nullptr;
    QLineEdit* probabilityEdit_ = nullptr;
    QList<QRadioButton*> lattices_;
    QCheckBox* fixedSeedCheck_ = nullptr;
    QLineEdit* seedEdit_ = nullptr;
    QPushButton* currentSeedButton_ = nullptr;
    int currentSeed_ = 0;
};

}  // namespace zorvi
