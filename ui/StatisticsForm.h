#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "engine/sweep/SweepSettings.h"
#include "engine/system/ProfileSetting.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zorvi {

class SettingsStore;
struct SimulationParameters;

// The statistics window's inputs of one sweep: lattice, kind, N, boundary, realisations, the
// range of p and the seed, read into SweepSettings with the reason in words when they cannot
// run. The window locks the form as a whole (setEnabled) while a sweep runs. The range of p
// follows the lattice's transition window until the user sets one of their own; the
// realisations, the range, the seed and the boundary are remembered under Settings. The rows
// that other panes of sweeps share (lattice, kind, boundary) are built by the static pieces
// below, so that they read and behave alike everywhere.
class StatisticsForm : public QWidget {
    Q_OBJECT
  public:
    explicit StatisticsForm(SettingsStore& store, QWidget* parent = nullptr);

    // Lattice, kind and size from the current parameters.
    void StartFrom(const SimulationParameters& params);
    // The sweep the inputs describe; the seed is the one in its box while it is fixed, else a
    // fresh one from the clock.
    SweepSettings Settings() const;
    // The same, or nothing when it cannot run (error then says why, in the user's words).
    std::optional<SweepSettings> Read(QString* error = nullptr) const;
    // The seed of the result shown, for the button that puts it in the seed's box.
    void ShowResultSeed(std::int32_t seed);
    // What a sweep was made of, in one line: lattice, kind, N, boundary, runs and seed.
    static QString Caption(const SweepSettings& s);

    // The shared rows. Each is added to form (a QFormLayout on the widget of the inputs) and
    // its widgets are named prefix + "Lattice", "Bond" and "Site", "Open" and "Torus".
    // An inputs widget named name with its form, without margins.
    static QFormLayout* Inputs(QWidget* inputs, const QString& name);
    // The lattices, each item's data its LatticeKind; the carpet only with carpet.
    static QComboBox* AddLatticeRow(QFormLayout* form, const QString& prefix, bool carpet);
    // Bond (id 0, checked) and site (id 1), as the kind index of SimulationParameters.
    static QButtonGroup* AddKindRow(QFormLayout* form, const QString& prefix);
    // Open ends or the torus, the one given checked; returns the torus's button.
    static QRadioButton* AddBoundaryRow(QFormLayout* form, const QString& prefix, bool torus);
    // The worker threads of a sweep: one core stays with the rest of the program.
    static int WorkerThreads();

  private:
    void Build();
    void StoreInputs();
    // The range of p the user set is kept; else the transition window of the lattice.
    void RangeEdited();
    void FollowLattice();
    void UseTransitionRange();

    SettingsStore& store_;
    ProfileSetting runsSetting_{"StatisticsRuns"};
    ProfileSetting fromSetting_{"StatisticsProbFrom"};
    ProfileSetting toSetting_{"StatisticsProbTo"};
    ProfileSetting stepSetting_{"StatisticsProbStep"};
    ProfileSetting fixedSeedSetting_{"StatisticsFixedSeed"};
    ProfileSetting seedSetting_{"StatisticsSeed"};
    // 1 while the range of p is the user's own, 0 while it follows the lattice.
    ProfileSetting ownRangeSetting_{"StatisticsOwnRange"};
    ProfileSetting periodicSetting_{"StatisticsPeriodic"};
    bool settingRange_ = false;  // the form itself is setting the range's boxes
    std::int32_t resultSeed_ = 0;

    QComboBox* lattice_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QSpinBox* size_ = nullptr;
    QRadioButton* torus_ = nullptr;
    QSpinBox* runs_ = nullptr;
    QDoubleSpinBox* from_ = nullptr;
    QDoubleSpinBox* to_ = nullptr;
    QDoubleSpinBox* step_ = nullptr;
    QCheckBox* fixedSeed_ = nullptr;
    QSpinBox* seed_ = nullptr;
    QPushButton* resultSeedButton_ = nullptr;
    QPushButton* transitionRange_ = nullptr;
};

}  // namespace zorvi
