#pragma once

#include <QImage>

class QWidget;

namespace zorvi {

class LatticeGeometry;
class ViewSettings;

// What the output commands need from the view that shows the lattice.
class OutputView {
  public:
    virtual ~OutputView() = default;
    // The picture the view built last, or null when it holds none (or is still drawing it:
    // FinishDrawing first).
    virtual const QImage* CachedImage() const = 0;
    // Waits for a picture being drawn off the window's thread, so that what the view holds is
    // the picture of the present lattice and settings.
    virtual void FinishDrawing() {}
    // A full picture is being drawn off the window's thread; a copy waits for it
    // (FinishDrawing).
    virtual bool DrawingFullPicture() const { return false; }
    // When the full picture exceeds the picture memory budget and the view shows it reduced:
    // the largest unit length whose picture fits the budget, which a copy takes; 0 when the
    // view holds the full picture, or none fits.
    virtual int ReducedUnitLength() const { return 0; }
    // That picture, drawn now (the view does not hold it); null when there is none or memory
    // is short.
    virtual QImage ReducedPicture() const { return {}; }
    // The picture size of the current lattice and settings.
    virtual const LatticeGeometry& Geometry() const = 0;
    virtual ViewSettings& Settings() = 0;
    // Stores the values of edited that differ (persisting each) and returns the change flags.
    virtual int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) = 0;
    // Marks the picture for rebuilding and schedules a repaint.
    virtual void InvalidatePicture() = 0;
    // True from the start to the end of a print or preview job.
    virtual void SetPrinting(bool printing) = 0;
    virtual QWidget* Widget() = 0;
    // Repaints at once (continuous printing shows each new run before the next page).
    virtual void RedrawNow() = 0;
};

}  // namespace zorvi
