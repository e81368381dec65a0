#pragma once

#include "CSheetPage.h"
#include "ParameterForm.h"

namespace zorvi {

// Page "基本": the simulation parameters.
class COptionPage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 136 };
    explicit COptionPage(QWidget* parent = nullptr);

    int m_kind = 0;            // 0 bond, 1 site
    int m_size = 0;            // 1 to 10000
    double m_probability = 0;  // 0 to 1
    int m_lattice = 0;         // the LatticeType value, 0 to 3
    int m_fixedSeed = 0;       // 1: every run takes m_seed
    int m_seed = 0;            // the fixed seed, as a signed 32-bit number

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ParameterForm form_;
};

}  // namespace zorvi
