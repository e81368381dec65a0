#include "OutputCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QThread>

#include "OutputView.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/LatticeTable.h"
#include "engine/lattice/StatusReporter.h"
#include "engine/system/SettingsStore.h"
#include "output/ImageExporter.h"
#include "output/PrintJob.h"
#include "render/LatticeGeometry.h"
#include "render/PictureRenderer.h"
#include "render/VectorExporter.h"
#include "render/ViewSettings.h"
#include "ui/dialogs/CContPrintDialog.h"
#include "ui/dialogs/COptionBMPDialog.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/dialogs/ProgramTexts.h"

namespace zorvi {

namespace {

// The printing flag of the view, set for the life of one print or preview job.
class PrintingScope {
  public:
    explicit PrintingScope(OutputView& view) : view_(view) { view_.SetPrinting(true); }
    ~PrintingScope() { view_.SetPrinting(false); }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

  private:
    OutputView& view_;
};

}  // namespace

OutputCommands::OutputCommands(QWidget* parent, CZorviDoc& doc, OutputView& view,
                               StatusReporter* status, SettingsStore& store)
    : QObject(parent),
      parent_(parent),
      doc_(doc),
      view_(view),
      status_(status),
      store_(store),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

OutputCommands::~OutputCommands() = default;

QString OutputCommands::ErrorText(const QString& message) {
    return program_texts::ErrorBoxText(message);
}

bool OutputCommands::OutputEnabled() const {
    return doc_.HasPicture();
}
bool OutputCommands::CopyEnabled() const {
    return view_.CachedImage() != nullptr || view_.DrawingFullPicture() ||
           view_.ReducedUnitLength() != 0;
}
bool OutputCommands::AutoSaveChecked() const {
    return view_.Settings().AutoSave() != 0;
}

void OutputCommands::SetErrorSink(std::function<void(const QString&)> sink) {
    errorSink_ = std::move(sink);
}
void OutputCommands::SetPageDelay(std::function<void(int)> delay) {
    pageDelay_ = std::move(delay);
}
void OutputCommands::SetFileChooser(std::function<QString(const QString&)> chooser) {
    fileChooser_ = std::move(chooser);
}
void OutputCommands::SetPageCountChooser(std::function<int()> chooser) {
    pageCountChooser_ = std::move(chooser);
}

QPrinter& OutputCommands::Printer() {
    return *printer_;
}

void OutputCommands::ReportError(const QString& message) {
    if (errorSink_) {
        errorSink_(message);
        return;
    }
    QMessageBox::critical(parent_, program_texts::ApplicationName(), ErrorText(message));
}

QString OutputCommands::ChooseSavePath(const QString& name, const QString& suffix,
                                       const QStringList& filters, const QString& filter) {
    if (fileChooser_) return fileChooser_(name);
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilters(filters);
    if (!filter.isEmpty()) dialog.selectNameFilter(filter);
    dialog.selectFile(name);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return {};
}

// ---- image export ----

void OutputCommands::ExportImage() {
    if (!OutputEnabled()) return;
    const QString name = ImageExporter::DefaultName(doc_.params.N(), doc_.params.P(), doc_.seed);
    const QString path = ChooseSavePath(name, QStringLiteral("png"), ImageExporter::Filters(),
                                        QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    ExportTo(path);
}

bool OutputCommands::ExportTo(const QString& path) {
    if (!OutputEnabled()) return false;
    if (const auto vector = VectorExporter::FormatOf(path)) return ExportVector(path, *vector);
    const ViewSettings& settings = view_.Settings();
    QString error;
    bool ok = false;
    if (settings.BMPFixedUnit() != 0) {
        // The picture the view holds, pixel for pixel; a reduced one or none stands for a
        // picture too large to be held, which cannot be written at its own size. That is
        // said, and the view's notice about it stays in the status bar.
        view_.FinishDrawing();
        const QImage* cached = view_.CachedImage();
        if (!cached || view_.ReducedUnitLength() != 0) {
            const LatticeGeometry& g = view_.Geometry();
            ReportError(tr("画像が大きすぎるため元の大きさでは出力できません（%1 x %2）。\n"
                           "サイズを指定して出力してください。")
                            .arg(g.W)
                            .arg(g.H));
            return false;
        }
        if (status_) status_->SetStatusText(tr("画像ファイル出力中").toStdString());
        ok = ImageExporter::Write(*cached, path, &error);
    } else {
        if (status_) status_->SetStatusText(tr("画像ファイル出力中").toStdString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QImage picture = PictureRenderer::RenderFixedSize(doc_, settings, settings.BMP_x(),
                                                                settings.BMP_y(), status_);
        if (picture.isNull()) {
            error = QStringLiteral("%1: %2 x %3")
                        .arg(path, QString::number(settings.BMP_x()),
                             QString::number(settings.BMP_y()));
            error = tr("画像を作成できません。\n") + error;
        } else {
            ok = ImageExporter::Write(picture, path, &error);
        }
        QApplication::restoreOverrideCursor();
        // The view builds its picture afresh (and auto-saves it again when that is on).
        view_.InvalidatePicture();
    }
    if (!ok) ReportError(error);
    return ok;
}

bool OutputCommands::ExportVector(const QString& path, VectorExporter::Format format) {
    // Refused before anything is drawn: such a file would be hundreds of megabytes.
    if (!VectorExporter::Allowed(doc_.elementCount)) {
        ReportError(VectorExporter::RefusalText(doc_.elementCount));
        return false;
    }
    if (status_) status_->SetStatusText(tr("画像ファイル出力中").toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = VectorExporter::Write(doc_, view_.Settings(), path, format, status_, &error);
    if (status_) status_->ResetProgress();
    QApplication::restoreOverrideCursor();
    if (!ok) ReportError(error);
    return ok;
}

// ---- data export ----

void OutputCommands::ExportCsv() {
    if (!OutputEnabled()) return;
    const QString name =
        ImageExporter::DefaultName(doc_.params.N(), doc_.params.P(), doc_.seed) + ".csv";
    const QString path =
        ChooseSavePath(name, QStringLiteral("csv"),
                       {QStringLiteral("CSV (*.csv)"), tr("すべてのファイル (*)")}, {});
    if (path.isEmpty()) return;
    ExportCsvTo(path);
}

bool OutputCommands::ExportCsvTo(const QString& path) {
    if (!OutputEnabled()) return false;
    if (status_) status_->SetStatusText(tr("CSVファイル出力中").toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string reason;
    const bool ok =
        LatticeTable::WriteFile(doc_, ',', QFile::encodeName(path).toStdString(), status_, &reason);
    if (status_) status_->ResetProgress();
    QApplication::restoreOverrideCursor();
    if (!ok) ReportError(QStringLiteral("%1: %2").arg(path, QString::fromStdString(reason)));
    return ok;
}

// ---- clipboard ----

void OutputCommands::CopyImage() {
    view_.FinishDrawing();
    const QImage* cached = view_.CachedImage();
    QImage reduced;  // the view shows an overview and holds no picture of its own
    if (!cached && view_.ReducedUnitLength() != 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reduced = view_.ReducedPicture();
        QApplication::restoreOverrideCursor();
        if (!reduced.isNull()) cached = &reduced;
    }
    if (!cached) {
        ReportError(tr("コピーするデータがありません。"));
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        ReportError(tr("クリップボードが開けません。"));
        return;
    }
    clipboard->setImage(*cached);
    // The notice stays until the next activity, so that it can be read.
    if (view_.ReducedUnitLength() != 0 && status_)
        status_->SetHeldText(tr("縮小画像（単位長 %1、%2 x %3）をコピーしました")
                                 .arg(view_.ReducedUnitLength())
                                 .arg(cached->width())
                                 .arg(cached->height())
                                 .toStdString());
}

// ---- printing ----

bool OutputCommands::PrintOnePage(QPrinter& printer) {
    PrintingScope scope(view_);
    PrintJob job(doc_, view_.Settings(), status_);
    QString reason;
    if (job.Print(printer, &reason)) return true;
    ReportError(QStringLiteral("%1: %2").arg(
        printer.outputFileName(), reason.isEmpty() ? tr("印刷できませんでした") : reason));
    return false;
}

void OutputCommands::Print() {
    if (!OutputEnabled()) return;
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        printer_->setOutputFileName(PrintJob::DefaultPdfPath(doc_, 1));
    QPrintDialog dialog(printer_.get(), parent_);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintOnePage(*printer_);
}

void OutputCommands::PrintPreview() {
    if (!OutputEnabled()) return;
    QPrintPreviewDialog dialog(printer_.get(), parent_);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        PrintingScope scope(view_);
        PrintJob(doc_, view_.Settings(), status_).Paint(*printer);
    });
    dialog.exec();
}

void OutputCommands::PrintSetup() {
    QPageSetupDialog dialog(printer_.get(), parent_);
    dialog.exec();
}

void OutputCommands::PrintDirect() {
    int pages = 0;
    if (pageCountChooser_) {
        pages = pageCountChooser_();
    } else {
        CContPrintDialog dialog(parent_);
        dialog.m_pages = 1;
        if (dialog.exec() == QDialog::Accepted) pages = dialog.m_pages;
    }
    if (pages <= 0) return;
    PrintContinuous(pages);
}

void OutputCommands::PrintContinuous(int pages) {
    QStringList pdfs;
    for (int page = 1; page <= pages; ++page) {
        // Straight to the current printer: a real one when the machine has one, otherwise a
        // PDF file per page in the documents folder, under a name no earlier file has.
        const QString pdf = PrintJob::PrepareDirect(*printer_, doc_, page);
        if (PrintOnePage(*printer_) && !pdf.isEmpty()) pdfs << QDir::toNativeSeparators(pdf);
        if (pageDelay_)
            pageDelay_(1000);
        else
            QThread::msleep(1000);
        doc_.OnNewDocument();
        view_.InvalidatePicture();
        view_.RedrawNow();
    }
    // No printer: the status bar says where the pages went.
    if (status_ && !pdfs.isEmpty())
        status_->SetHeldText(
            (pdfs.size() == 1
                 ? tr("PDF ファイルに印刷しました：%1").arg(pdfs[0])
                 : tr("PDF ファイル %1 枚に印刷しました：%2 ほか").arg(pdfs.size()).arg(pdfs[0]))
                .toStdString());
}

// ---- settings ----

void OutputCommands::ImageOutputOptions() {
    ViewSettings& current = view_.Settings();
    COptionBMPDialog dialog(parent_);
    dialog.m_values = ImageOutputForm::From(current);
    if (dialog.exec() != QDialog::Accepted) return;
    ViewSettings edited = current;
    ImageOutputForm::WriteTo(dialog.m_values, edited);
    view_.ApplyViewSettings(edited, true);
}

void OutputCommands::ToggleAutoSave() {
    ViewSettings& settings = view_.Settings();
    settings.Set(ViewSettings::kAutoSave, settings.AutoSave() == 0 ? 1 : 0);
    settings.Write(ViewSettings::kAutoSave, store_);
}

}  // namespace zorvi
