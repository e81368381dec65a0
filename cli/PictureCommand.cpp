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
#include "OptionTable.h"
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

// What the picture's own options asked for. An empty optional means the option was not given, and
// PictureMain then leaves that view setting as it was.
struct PictureOptions {
    std::string out;
    std::optional<int> unitLength;
    std::optional<int> colourMode;
    bool dual = false;
    bool showProbability = false;
    std::optional<int> factor;
    // 0 means no fixed-size export. A size that was given has both sides at least 1, so testing
    // exportW is enough to tell.
    int exportW = 0;
    int exportH = 0;
};

// The most pixels either side of the fixed-size export may have.
constexpr std::int64_t kMostExportPixels = 100000;

// Splits at the first x or X: "480x401" gives 480 and 401. In "480x401x2" the height text is
// "401x2", and in "x401" the width text is empty; ParseInteger refuses both.
void ParseExportSize(const std::string& s, PictureOptions& o) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos)
        throw std::invalid_argument("--export-size must be WxH, not '" + s + "'");
    const auto side = [&](const std::string& text, const char* what) {
        return static_cast<int>(OptionTable::ParseInteger(text, what, 1, kMostExportPixels));
    };
    o.exportW = side(s.substr(0, x), "--export-size width");
    o.exportH = side(s.substr(x + 1), "--export-size height");
}

// The picture's own options; --json, a run option, is listed here for what it adds.
OptionTable Table(PictureOptions& po, RunOptions& run) {
    // The closures hold references to po and run, so both must still exist when the table takes an
    // option.
    OptionTable t;
    t.File("--out", "FILE",
           "the image file; its extension chooses the format (png, bmp,\n"
           "jpg, tiff, ...); written under a temporary name, then renamed",
           [&po](const std::string& f) { po.out = f; })
        .Integer("--unit-length", "L", 1, 1000, "UnitLength, {range} (default 10)",
                 [&po](std::int64_t l) { po.unitLength = static_cast<int>(l); })
        .Integer("--colour-mode", "M", 0, 3,
                 "0 monochrome, 1 seven colours, 2 fifteen (default), 3 random",
                 [&po](std::int64_t m) { po.colourMode = static_cast<int>(m); })
        .Alias("--color-mode")
        .Flag("--dual", "open sites as faces of the dual lattice", [&po] { po.dual = true; })
        .Flag("--show-probability", "every element with its random value",
              [&po] { po.showProbability = true; })
        .Integer("--factor", "F", 0, 1000,
                 "value display, {range}: 1 \"0.123\", 2 \"0 or 1\", else 1 to F\n(default 1)",
                 [&po](std::int64_t f) { po.factor = static_cast<int>(f); })
        .Text("--export-size", "WxH",
              "the fixed-size export: W x H pixels (" +
                  OptionTable::RangeText(1, kMostExportPixels) +
                  " each), white,\n"
                  "stretched (default: the picture as the program holds it, at\n"
                  "least about 1000 pixels wide, background (254, 255, 254))",
              [&po](const std::string& size) { ParseExportSize(size, po); })
        .Flag("--json", "the run summary with d, u, width and height added",
              [&run] { run.json = true; });
    return t;
}

// A QGuiApplication for fonts, on the offscreen platform, when none exists yet.
std::unique_ptr<QGuiApplication> EnsureApplication(int& argc, char** argv) {
    // An application that already exists is used as it is, and the null result leaves its
    // ownership where it was.
    if (QCoreApplication::instance()) return nullptr;
    // Must come before the constructor, which picks the platform plugin; offscreen needs no
    // display. This replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps the reference to argc, so argc is passed by reference all the way and
    // has to outlive the application.
    return std::make_unique<QGuiApplication>(argc, argv);
}

int PictureMain(const std::vector<std::string>& args, int argc, char** argv) {
    RunOptions options;
    PictureOptions po;
    const OptionTable own = Table(po, options), runTable = options.Table();
    // own stands first, so it takes a name that both tables have. Options start at args[1].
    OptionTable::Parse(args, 1, {&own, &runTable});
    if (po.out.empty()) throw std::invalid_argument("picture needs --out FILE");
    // The format is the part after the last dot in lower case: "hex.PNG" gives "png", and a name
    // without an extension gives an empty format, refused below.
    const QByteArray format =
        QFileInfo(QString::fromStdString(po.out)).suffix().toLower().toLatin1();
    // Checked before the run, so a format Qt cannot write costs no computing time.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw std::invalid_argument("cannot write images of type '" + format.toStdString() + "' (" +
                                    po.out + "); use an extension such as png, bmp, jpg or tiff");

    // Kept in a local to the end of the function, because the drawing below needs the application
    // for its fonts.
    auto app = EnsureApplication(argc, argv);

    ViewSettings settings;
    // Only options that were given are set, so the others keep the defaults of ViewSettings.
    if (po.unitLength) settings.Set(ViewSettings::kUnitLength, *po.unitLength);
    if (po.colourMode) settings.Set(ViewSettings::kColorMode, *po.colourMode);
    if (po.dual) settings.Set(ViewSettings::kDrawDual, 1);
    if (po.showProbability) settings.Set(ViewSettings::kShowProbability, 1);
    if (po.factor) settings.Set(ViewSettings::kShowProbabilityFactor, *po.factor);

    // The picture's size follows from the parameters alone: one too large for the memory is
    // refused before the run.
    CliRun run(options);
    // Prepare comes before the geometry, which is worked out from the document's parameters.
    if (!run.Prepare()) return 1;
    const CZorviDoc& doc = run.Doc();
    CliHost status(options.progress);

    LatticeGeometry geometry;
    // A first geometry, before the run, just to learn the picture's size for the memory check.
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    const bool fixed = po.exportW > 0;
    const std::int64_t w = fixed ? po.exportW : geometry.W;
    const std::int64_t h = fixed ? po.exportH : geometry.H;
    // The run's arrays are still held while the picture is drawn.
    const LatticeLayout layout(doc.params.Kind(), doc.params.N(), doc.params.IsBond());
    const std::uint64_t runBytes = LatticeBuilder::BytesNeeded(layout.Count());
    // The picture and the run's arrays must fit together, so runBytes counts in the test and also
    // in the figure the message gives.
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
    // Computed again from the document as the run left it, and this geometry is the one drawn. w
    // and h keep their earlier values and from here on serve only the error message.
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    // Both error helpers return 1, so a failing branch can report and leave in one statement.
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
    // Formats that can be streamed are drawn and written in one call; the others are drawn whole
    // in memory first and then written.
    if (ImageFileWriter::Streams(format)) {
        // Encoded band by band as the picture is drawn: the whole picture is never held.
        const bool ok = ImageFileWriter::WritePicture(doc, settings, geometry, po.exportW,
                                                      po.exportH, path, format, &status, &reason);
        status.EndProgressLine(ok);
        // One call covers drawing and writing, so the reason tells the failures apart: empty is
        // reported as a picture that could not be made, otherwise as a file that could not be
        // written.
        if (!ok) return reason.isEmpty() ? unmade() : unwritten(reason);
    } else {
        const QImage image =
            fixed ? PictureRenderer::RenderFixedSize(doc, settings, po.exportW, po.exportH, &status)
                  : PictureRenderer::Render(doc, settings, geometry, &status);
        status.EndProgressLine(!image.isNull());
        // A null image is how the renderer reports failure; it must be caught before Write is
        // given the image.
        if (image.isNull()) return unmade();
        if (!ImageFileWriter::Write(image, path, format, &reason)) return unwritten(reason);
    }
    // Comes after the file is written, so a summary on standard output means the picture exists.
    // If the summary itself cannot be written, the result is 1 although the image file stays.
    if (options.json) {
        Json j = run.Summary();
        // d and u are the geometry's even for a fixed-size export, while width and height are
        // those of the image written.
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
    // Built once from throwaway option objects. The closures that refer to them are not called,
    // since Help uses only the stored texts.
    static const std::string options = [] {
        PictureOptions po;
        RunOptions run;
        return Table(po, run).Help();
    }();
    // The entry points at the characters of options, which is therefore static and declared before
    // it.
    static const std::vector<Command> commands = {
        {"picture", "picture [options] --out FILE", "One run, its picture written to an image file",
         options.c_str(), true, nullptr,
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
