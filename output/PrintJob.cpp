#include "PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <algorithm>

#include "ImageExporter.h"
#include "SafeFileDevice.h"
#include "engine/document/CZorviDoc.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/QPainterSurface.h"
#include "render/ViewSettings.h"

namespace zorvi {

PrintJob::PrintJob(const CZorviDoc& doc, const ViewSettings& settings, StatusReporter* status)
    : doc_(doc), settings_(settings), status_(status) {}

bool PrintJob::Print(QPrinter& printer, QString* error) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PrintPdf(printer, error);
    return Paint(printer);
}

bool PrintJob::Paint(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    DrawPage(painter, QRect(0, 0, printer.width(), printer.height()));
    return painter.end();
}

bool PrintJob::PrintPdf(const QPrinter& printer, QString* error) {
    // QPrinter would write the file in place and report nothing of a full disk; the same page
    // goes through the safe writer instead, complete or not at all.
    SafeFileDevice file(printer.outputFileName());
    auto fail = [&] {
        if (error) *error = file.Error();
        return false;
    };
    if (!file.Open()) return fail();
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(printer.pageLayout());
        pdf.setResolution(printer.resolution());
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setCreator(printer.creator());
        pdf.setTitle(printer.docName());
        QPainter painter;
        if (!painter.begin(&pdf)) return fail();
        DrawPage(painter, QRect(0, 0, pdf.width(), pdf.height()));
        if (!painter.end()) return fail();
    }
    return file.Commit() || fail();
}

void PrintJob::DrawPage(QPainter& painter, const QRect& page) {
    if (!doc_.HasPicture() || page.width() <= 0 || page.height() <= 0) return;
    LatticeGeometry geometry;
    LatticePainter::ComputeGeometry(geometry, doc_, settings_);
    if (geometry.W <= 0 || geometry.H <= 0) return;

    // Isotropic, bottom-left at the bottom-left of the printable area. The caption hangs from
    // 1.3 H, so the box also reaches that high: a page too wide for it (landscape) shrinks the
    // picture instead of cutting the caption off.
    const int captionTop = static_cast<int>(geometry.H * 1.3);
    const int boxHeight = std::max(geometry.H, captionTop);
    QPainterSurface surface(painter, page);
    surface.SetMapping(MapMode::Isotropic, geometry.W, boxHeight, page.width(), -page.height(), 0,
                       page.height());
    LatticePainter::Draw(surface, doc_, settings_, geometry, status_);
    LatticePainter::DrawCaption(surface, doc_, settings_, geometry);
}

QString PrintJob::DefaultPdfPath(const CZorviDoc& doc, int page) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    const QString name =
        QStringLiteral("%1-%2")
            .arg(ImageExporter::DefaultName(doc.params.N(), doc.params.P(), doc.seed))
            .arg(page);
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".pdf"));
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(k));
    return path;
}

QString PrintJob::PrepareDirect(QPrinter& printer, const CZorviDoc& doc, int page) {
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        return {};  // a real printer
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = DefaultPdfPath(doc, page);
    printer.setOutputFileName(path);
    return path;
}

}  // namespace zorvi
