#pragma once

class QImage;
class QWidget;

namespace zorvi {

class LatticeGeometry;
class ViewSettings;

// What the output commands need from the view that shows the lattice.
class OutputView {
  public:
    virtual ~OutputView() = default;
    // The picture the view built last, or null when it holds none.
    virtual const QImage* CachedImage() const = 0;
    // The unit length of the reduced picture CachedImage holds when the full picture exceeds
    // the picture memory budget; 0 when it holds the full picture or none.
    virtual int ReducedUnitLength() const { return 0; }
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
