#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "render/VectorExporter.h"

class QPrinter;
class QWidget;

namespace zorvi {

class CZorviDoc;
class OutputView;
class SettingsStore;
class StatusReporter;

// The picture's way out: export to an image file, copy, print, preview, continuous printing,
// the lattice's numbers as CSV, the image-output settings and the auto-save switch, with
// their enable rules.
class OutputCommands : public QObject {
    Q_OBJECT
  public:
    OutputCommands(QWidget* parent, CZorviDoc& doc, OutputView& view, StatusReporter* status,
                   SettingsStore& store);
    ~OutputCommands() override;

    // Export, save, save as, print and preview: a finished lattice exists.
    bool OutputEnabled() const;
    // Copy: the view holds a picture.
    bool CopyEnabled() const;
    // Check mark of the auto-save switch.
    bool AutoSaveChecked() const;

    // Shows an error of an output command; default: the program's error box.
    void SetErrorSink(std::function<void(const QString&)> sink);
    // The pause after each page of continuous printing (default: sleep ms milliseconds).
    void SetPageDelay(std::function<void(int ms)> delay);
    // Asks for the export file name (default: the save dialog); empty means cancelled.
    void SetFileChooser(std::function<QString(const QString& defaultName)> chooser);
    // Asks for the page count of continuous printing (default: the dialog); 0 means cancelled.
    void SetPageCountChooser(std::function<int()> chooser);

    // The printer print, preview and continuous printing use.
    QPrinter& Printer();

    // The message box text of an output error.
    static QString ErrorText(const QString& message);

  public slots:
    void ExportImage();
    // Writes the picture to path as an export does (no dialog); false when it failed. A path
    // ending in .svg or .pdf gets a vector file (refused for very large lattices).
    bool ExportTo(const QString& path);
    // Writes the lattice's numbers as CSV, the columns of zorvi-cli run --dump with commas.
    void ExportCsv();
    // The same without the dialog; false when it failed (the error has been reported).
    bool ExportCsvTo(const QString& path);
    void CopyImage();
    void Print();
    void PrintPreview();
    void PrintSetup();
    void PrintDirect();
    // Prints pages pages, each followed by the pause and a new run.
    void PrintContinuous(int pages);
    void ImageOutputOptions();
    void ToggleAutoSave();

  private:
    bool ExportVector(const QString& path, VectorExporter::Format format);
    bool PrintOnePage(QPrinter& printer);
    void ReportError(const QString& message);
    // The file a save goes to: the test's chooser where one is set, else a save dialog that
    // starts at `name` with the given filters (`filter` selected, where not empty) and asks
    // before overwriting; empty when cancelled.
    QString ChooseSavePath(const QString& name, const QString& suffix, const QStringList& filters,
                           const QString& filter);

    QWidget* parent_;
    CZorviDoc& doc_;
    OutputView& view_;
    StatusReporter* status_;
    SettingsStore& store_;
    std::unique_ptr<QPrinter> printer_;
    bool printerChosen_ = false;
    int directPage_ = 0;
    std::function<void(const QString&)> errorSink_;
    std::function<void(int)> pageDelay_;
    std::function<QString(const QString&)> fileChooser_;
    std::function<int()> pageCountChooser_;
};

}  // namespace zorvi
