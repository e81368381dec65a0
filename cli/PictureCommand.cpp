// zorvi-cli picture: one run, then its picture written to an image file.
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliHost.h"
#include "CliRun.h"
#include "RunOptions.h"
#include "StandardOutput.h"
#include "engine/document/LatticeBuilder.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/system/MemoryProbe.h"
#include "render/ImageFileWriter.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"

namespace zorvi::cli {

namespace {

struct PictureOptions {
    std::string out;
    std::optional<int> unitLength;
    std::optional<int> colourMode;
    bool dual = false;
    bool showProbability = false;
    std::optional<int> factor;
    int exportW = 0;
    int exportH = 0;
};

void ParseExportSize(const std::string& s, PictureOptions& o) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos)
        throw std::invalid_argument("--export-size must be WxH, not '" + s + "'");
    o.exportW = RunOptions::ParseInt(s.substr(0, x), "--export-size width", 1, 100000);
    o.exportH = RunOptions::ParseInt(s.substr(x + 1), "--export-size height", 1, 100000);
}

// A QGuiApplication for fonts, on the offscreen platform, when none exists yet.
std::unique_ptr<QGuiApplication> EnsureApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

int PictureMain(const std::vector<std::string>& args, int argc, char** argv) {
    RunOptions options;
    const OptionTable runTable = options.Table();
    PictureOptions po;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out")
            po.out = RunOptions::ParseOutputPath(RunOptions::Value(args, i), a);
        else if (a == "--unit-length")
            po.unitLength = RunOptions::ParseInt(RunOptions::Value(args, i), a, 1, 1000);
        else if (a == "--colour-mode" || a == "--color-mode")
            po.colourMode = RunOptions::ParseInt(RunOptions::Value(args, i), a, 0, 3);
        else if (a == "--dual")
            po.dual = true;
        else if (a == "--show-probability")
            po.showProbability = true;
        else if (a == "--factor")
            po.factor = RunOptions::ParseInt(RunOptions::Value(args, i), a, 0, 1000);
        else if (a == "--export-size")
            ParseExportSize(RunOptions::Value(args, i), po);
        else if (!runTable.Take(args, i))
            throw std::invalid_argument("unknown option " + a);
    }
    if (po.out.empty()) throw std::invalid_argument("picture needs --out FILE");
    const QByteArray format =
        QFileInfo(QString::fromStdString(po.out)).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw std::invalid_argument("cannot write images of type '" + format.toStdString() + "' (" +
                                    po.out + "); use an extension such as png, bmp, jpg or tiff");

    auto app = EnsureApplication(argc, argv);

    ViewSettings settings;
    if (po.unitLength) settings.Set(ViewSettings::kUnitLength, *po.unitLength);
    if (po.colourMode) settings.Set(ViewSettings::kColorMode, *po.colourMode);
    if (po.dual) settings.Set(ViewSettings::kDrawDual, 1);
    if (po.showProbability) settings.Set(ViewSettings::kShowProbability, 1);
    if (po.factor) settings.Set(ViewSettings::kShowProbabilityFactor, *po.factor);

    // The picture's size follows from the parameters alone: one too large for the memory is
    // refused before the run.
    CliRun run(options);
    if (!run.Prepare()) return 1;
    const CZorviDoc& doc = run.Doc();
    CliHost status(options.progress);

    LatticeGeometry geometry;
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    const bool fixed = po.exportW > 0;
    const std::int64_t w = fixed ? po.exportW : geometry.W;
    const std::int64_t h = fixed ? po.exportH : geometry.H;
    // The run's arrays are still held while the picture is drawn.
    const LatticeLayout layout(doc.params.Kind(), doc.params.N(), doc.params.IsBond());
    const std::uint64_t runBytes = LatticeBuilder::BytesNeeded(layout.Count());
    if (!PictureRenderer::Fits(w, h, runBytes)) {
        std::fprintf(
            stderr,
            "zorvi-cli: a picture of %lld x %lld pixels needs %.0f MB, but only %.0f MB of memory "
            "are available; choose a smaller --size or --unit-length, or --export-size\n",
            static_cast<long long>(w), static_cast<long long>(h),
            static_cast<double>(PictureRenderer::ImageBytes(w, h) + runBytes) / 1048576.0,
            static_cast<double>(MemoryProbe::BudgetBytes()) / 1048576.0);
        return 1;
    }
    if (!run.Execute()) return 1;
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    auto unmade = [&] {
        std::fprintf(stderr, "zorvi-cli: the picture of %lld x %lld pixels could not be made\n",
                     static_cast<long long>(w), static_cast<long long>(h));
        return 1;
    };
    auto unwritten = [&](const QString& reason) {
        std::fprintf(stderr, "zorvi-cli: cannot write %s: %s\n", po.out.c_str(),
                     reason.toStdString().c_str());
        return 1;
    };
    const QString path = QString::fromStdString(po.out);
    QString reason;
    if (ImageFileWriter::Streams(format)) {
        // Encoded band by band as the picture is drawn: the whole picture is never held.
        const bool ok = ImageFileWriter::WritePicture(doc, settings, geometry, po.exportW,
                                                      po.exportH, path, format, &status, &reason);
        status.EndProgressLine(ok);
        if (!ok) return reason.isEmpty() ? unmade() : unwritten(reason);
    } else {
        const QImage image =
            fixed ? PictureRenderer::RenderFixedSize(doc, settings, po.exportW, po.exportH, &status)
                  : PictureRenderer::Render(doc, settings, geometry, &status);
        status.EndProgressLine(!image.isNull());
        if (image.isNull()) return unmade();
        if (!ImageFileWriter::Write(image, path, format, &reason)) return unwritten(reason);
    }
    if (options.json) {
        Json j = run.Summary();
        j.Field("d", geometry.d)
            .Field("u", geometry.u())
            .Field("width", fixed ? po.exportW : geometry.W)
            .Field("height", fixed ? po.exportH : geometry.H);
        if (!WriteStandardOutput(j.Str() + "\n", "zorvi-cli")) return 1;
    }
    return 0;
}

}  // namespace

const std::vector<Command>& ExtraCommands() {
    static const std::vector<Command> commands = {
        {"picture", "picture [options] --out FILE", "One run, its picture written to an image file",
         "  --out FILE             the image file; its extension chooses the format (png, bmp,\n"
         "                         jpg, tiff, ...); written under a temporary name, then renamed\n"
         "  --unit-length L        UnitLength, 1 to 1000 (default 10)\n"
         "  --colour-mode M        0 monochrome, 1 seven colours, 2 fifteen (default), 3 random\n"
         "  --dual                 open sites as faces of the dual lattice\n"
         "  --show-probability     every element with its random value\n"
         "  --factor F             value display, 0 to 1000: 1 \"0.123\", 2 \"0 or 1\", else 1 to "
         "F\n"
         "                         (default 1)\n"
         "  --export-size WxH      the fixed-size export: W x H pixels (1 to 100000 each), white,\n"
         "                         stretched (default: the picture as the program holds it, at\n"
         "                         least about 1000 pixels wide, background (254, 255, 254))\n"
         "  --json                 the run summary with d, u, width and height added\n",
         true, nullptr,
         "  zorvi-cli picture --lattice triangular --mode site --size 24 --prob 0.5 --dual --out "
         "hex.png\n"
         "  zorvi-cli picture --size 6 --mode site --show-probability --factor 6 --out values.bmp\n"
         "  zorvi-cli picture --lattice honeycomb --size 12 --colour-mode 3 --export-size 480x401 "
         "--out h.png\n",
         &PictureMain},
    };
    return commands;
}

}  // namespace zorvi::cli
