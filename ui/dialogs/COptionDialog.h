#pragma once

#include "CDataDialog.h"
#include "ParameterForm.h"

namespace zorvi {

// "パラメータの設定": kind, size, probability and lattice of the simulation.
class COptionDialog : public CDataDialog {
    Q_OBJECT
  public:
    enum { IDD = 129 };
    explicit COptionDialog(QWidget* parent = nullptr);

    int m_kind = 0;              // 0 bond, 1 site percolation
    int m_size = 100;            // lattice size N, 1 to 10000
    double m_probability = 0.5;  // open probability, 0 to 1
    int m_lattice = 0;           // 0 square, 1 carpet, 2 triangular, 3 honeycomb
    int m_fixedSeed = 0;         // 1: every run takes m_seed
    int m_seed = 0;              // the fixed seed, as a signed 32-bit number

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ParameterForm form_;
};

}  // namespace zorvi
