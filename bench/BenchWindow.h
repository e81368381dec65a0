#pragma once

// The program's window as the view's benchmarks start it: offscreen, with a home of its own
// (so no settings of the machine's user count), 1280 x 900, square bonds at p = 0.5 from a
// fixed seed at size n, before its first run.
#include <QApplication>
#include <QTemporaryDir>

#include "engine/document/CZorviDoc.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"

namespace bench {

class BenchWindow {
  public:
    BenchWindow(int& argc, char** argv, int n) : homeSet_(UseHome(home_)), qapp_(argc, argv) {
        if (!app_.InitInstance({})) return;
        zorvi::CZorviDoc& doc = app_.Doc();
        doc.params.Size.SetInt(n);
        doc.params.SetElements(zorvi::Percolation::Bond);
        doc.params.Prob.SetReal(nullptr, 0.5);
        doc.SetSeedSource([] { return 20261216u; });
        app_.Frame().resize(1280, 900);
        app_.Frame().show();
        started_ = true;
    }

    bool Started() const { return homeSet_ && started_; }
    zorvi::CZorviApp& App() { return app_; }
    zorvi::CZorviDoc& Doc() { return app_.Doc(); }

  private:
    static bool UseHome(const QTemporaryDir& home) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        return home.isValid();
    }

    QTemporaryDir home_;
    bool homeSet_;
    QApplication qapp_;
    zorvi::CZorviApp app_;
    bool started_ = false;
};

}  // namespace bench
