#include "CZorviDoc.h"

#include <filesystem>

#include "ChangeFlags.h"
#include "DocumentHost.h"
#include "engine/system/SafeFileWriter.h"
#include "engine/system/SettingsStore.h"
#include "engine/system/UiText.h"

namespace zorvi {

namespace {

// The framework's messages, in the wording a Japanese desktop uses for them; the file name
// and the reason follow.
const std::string kOpenFailed =
    std::string(ZORVI_TEXT("engine", "ドキュメントを開くことができませんでした。")) + "\n";
const std::string kSaveFailed =
    std::string(ZORVI_TEXT("engine", "ドキュメントを保存することができませんでした。")) + "\n";
const std::string kUnexpectedFormat =
    std::string(ZORVI_TEXT("engine", "予期しないファイル形式です。")) + "\n";

}  // namespace

CZorviDoc::CZorviDoc(SettingsStore& store, DocumentHost* host, StatusReporter* status)
    : store_(store), host_(host), status_(status), builder_(status) {
    params.Load(store_);
    builder_.SetStats(&clusterStats);
}

void CZorviDoc::SetStatus(StatusReporter* status) {
    status_ = status;
    builder_ = LatticeBuilder(status);
    builder_.SetStats(&clusterStats);
}

std::string CZorviDoc::Title() const {
    if (pathName_.empty()) return "Untitled";
    return std::filesystem::path(pathName_).filename().string();
}

void CZorviDoc::DeleteContents() {
    if (host_) host_->LatticeChanging();
    // The arrays stay mapped: the next run, which follows at once, takes them again when its
    // size is the same, and so skips the system's zero-fill of fresh pages.
    lattice_.Clear();
    elementCount = 0;
    firstCrossBond = 0;
    ready = true;
}

// ---- changed parameters -------------------------------------------------------------------

int CZorviDoc::ApplyParameters(const SimulationParameters& changed, bool refreshNow) {
    const bool probability = params.Prob.SetReal(&store_, changed.Prob.Real());
    bool structure = false;
    auto take = [&](ProfileSetting& mine, const ProfileSetting& theirs) {
        if (theirs.Int() == mine.Int()) return;
        mine.SetInt(theirs.Int());
        mine.WriteSetting(store_);
        structure = true;
    };
    take(params.Mode, changed.Mode);
    take(params.LatticeType, changed.LatticeType);
    take(params.Size, changed.Size);
    // The seed choice takes effect at the next run and changes nothing about this lattice.
    for (auto [mine, theirs] : {std::pair{&params.FixedSeed, &changed.FixedSeed},
                                std::pair{&params.Seed, &changed.Seed}}) {
        if (theirs->Int() == mine->Int()) continue;
        mine->SetInt(theirs->Int());
        mine->WriteSetting(store_);
    }
    const int flags = (structure ? CHG_STRUCTURE : 0) | (probability ? CHG_PROBABILITY : 0);
    if (structure) structureChanged = true;
    if (refreshNow) ReopenAndRelabel(flags);
    return flags;
}

void CZorviDoc::Refresh() {
    if (!host_) return;
    if (host_->MainFrameExists()) host_->RefreshSettingsControls();
    host_->UpdateInfoText(*this);
}

void CZorviDoc::ReopenAndRelabel(int flags) {
    Refresh();
    if (!(flags & CHG_PROBABILITY) || structureChanged) return;
    // The arrays hold the kind they were built with, which is what decides bonds or sites.
    if (lattice_.Empty()) return;
    ready = false;
    if (host_) host_->LatticeChanging();
    try {
        builder_.Relabel(params.P(), lattice_, nextColour);
    } catch (const std::bad_alloc&) {
        DeleteContents();
        ShowAllocationError();
        return;
    }
    ready = true;
    if (host_) host_->UpdateAllViews();
}

// ---- runs -------------------------------------------------------------------------------

std::uint32_t CZorviDoc::ReseedGenerator() {
    std::uint32_t s = 0;
    if (params.SeedFixed()) {
        s = params.FixedSeedValue();
        if (nextColour < 1 || nextColour > 126) nextColour = 1;
        // The first run with a seed decides where its colours begin.
        nextColour = fixedStarts_.try_emplace(s, nextColour).first->second;
    } else {
        s = seedSource_ ? seedSource_() : RandomSource::ClockSeed();
    }
    rng_.Seed(s);
    hasSeed = true;
    return s;
}

void CZorviDoc::ShowAllocationError() {
    if (!host_) return;
    host_->ShowErrorMessage(params.IsBond() ? ZORVI_TEXT("engine", "例外発生：)メモリ確保不能")
                                            : ZORVI_TEXT("engine", "例外発生：メモリ確保不能"));
}

bool CZorviDoc::RunSimulation() {
    structureChanged = false;
    ready = false;
    if (host_) {
        host_->BeginWaitCursor();
        host_->RunStarting();
    }
    // Only the four known lattice kinds have a builder.
    LatticeBuilder::Result result = LatticeBuilder::Result::NoElements;
    if (SimulationParameters::ValidKind(params.Kind())) {
        if (nextColour < 1 || nextColour > 126) nextColour = 1;
        result = builder_.Build(params, rng_, lattice_, nextColour);
    }
    if (result != LatticeBuilder::Result::Built) {
        // The document stays busy and the option window's buttons stay disabled until the
        // next successful run, but the wait cursor must not outlive the failed run.
        elementCount = 0;
        firstCrossBond = 0;
        if (host_) host_->EndWaitCursor();
        if (result == LatticeBuilder::Result::NoMemory) ShowAllocationError();
        return false;
    }
    elementCount = lattice_.Count();
    firstHorizontalBond = 0;
    firstCrossBond = lattice_.Layout().FirstCrossBond();
    if (host_) {
        host_->EndWaitCursor();
        host_->RunFinished();
    }
    ready = true;
    return true;
}

bool CZorviDoc::OnNewDocument() {
    DeleteContents();
    pathName_.clear();
    if (!host_ || !host_->MainFrameExists()) return true;
    if (!host_->MainFrameInitialised()) {
        host_->UpdateInfoText(*this);
        return true;
    }
    host_->RefreshSettingsControls();
    seed = ReseedGenerator();
    host_->UpdateInfoText(*this);
    if (!RunSimulation()) return false;
    host_->UpdateAllViews();
    return true;
}

// ---- parameter files ----------------------------------------------------------------------

std::vector<std::uint8_t> CZorviDoc::Serialize() const {
    ParameterFile::Contents c;
    c.size = params.N();
    c.prob = params.P();
    c.mode = StoredPercolation(params.Elements());
    c.nextColour = static_cast<std::uint8_t>(nextColour);
    c.seed = seed;
    c.latticeType = params.Kind();
    return ParameterFile::Encode(c);
}

ParameterFile::Status CZorviDoc::Serialize(const std::vector<std::uint8_t>& bytes) {
    const ParameterFile::Parsed parsed = ParameterFile::Decode(bytes);
    using Status = ParameterFile::Status;
    switch (parsed.status) {
        case Status::WrongFormat:
        case Status::WrongVersion:
        case Status::OutOfRange:
            if (host_) host_->ShowErrorMessage(ParameterFile::Message(parsed.status));
            return parsed.status;
        case Status::Empty:
            return parsed.status;
        default:
            break;
    }
    // Values are taken as read, field by field, up to where a short file ends; the few the
    // program cannot work with are brought into range.
    const ParameterFile::Contents& c = parsed.contents;
    const int n = parsed.fieldsRead;
    if (n > 0) params.Size.SetInt(c.size);
    if (n > 1) {
        params.Prob.isReal = 1;
        params.Prob.value.d = c.prob;
        params.Prob.text = ProfileSetting::FormatReal(c.prob);
    }
    if (n > 2) params.SetElements(PercolationFromStored(c.mode));
    if (n > 3)
        nextColour =
            (c.nextColour >= 1 && c.nextColour <= 126) ? static_cast<std::int8_t>(c.nextColour) : 1;
    if (n > 4) {
        seed = c.seed;
        hasSeed = true;
    }
    if (n > 5) params.LatticeType.SetInt(c.latticeType);
    return parsed.status;
}

bool CZorviDoc::Replay(std::int8_t savedNextColour) {
    rng_.Seed(seed);
    if (!RunSimulation()) return false;
    // The file holds the colour after the saved lattice's clusters; the run began there
    // instead of where the saved labelling began. Cluster k took the k-th colour after its
    // start, so moving every colour by the same step puts each cluster on its saved colour.
    lattice_.ShiftColours(ClusterLabeller::ColourDistance(nextColour, savedNextColour));
    nextColour = savedNextColour;
    return true;
}

CZorviDoc::OpenResult CZorviDoc::OnOpenDocument(const std::string& path, bool replay) {
    // Nothing longer than a parameter file is read, and nothing but a regular file.
    ParameterFile::Loaded loaded;
    std::string reason;
    if (!ParameterFile::Load(path, loaded, reason)) {
        if (host_) host_->ShowFrameworkMessage(kOpenFailed + path + ": " + reason);
        return OpenResult::CannotOpen;
    }
    const std::vector<std::uint8_t>& bytes = loaded.bytes;

    DeleteContents();
    const ParameterFile::Status status = Serialize(bytes);
    OpenResult result = OpenResult::Opened;
    switch (status) {
        case ParameterFile::Status::Truncated:
            if (host_) host_->ShowFrameworkMessage(kUnexpectedFormat + path);
            OnNewDocument();
            return OpenResult::ReadError;
        case ParameterFile::Status::WrongFormat:
        case ParameterFile::Status::WrongVersion:
        case ParameterFile::Status::OutOfRange:
            result = OpenResult::Refused;
            break;
        default:
            pathName_ = path;
            break;
    }
    if (!host_ || !host_->MainFrameExists()) return result;
    host_->RefreshSettingsControls();
    // The status bar shows the seed the run uses: the file's for a replay, a fresh one else.
    if (replay && status == ParameterFile::Status::Ok) {
        host_->UpdateInfoText(*this);
        if (!Replay(nextColour)) return result;
    } else {
        seed = ReseedGenerator();
        host_->UpdateInfoText(*this);
        if (!RunSimulation()) return result;
    }
    host_->UpdateAllViews();
    return result;
}

bool CZorviDoc::OnSaveDocument(const std::string& path) {
    auto fail = [&](const std::string& reason) {
        if (host_) host_->ShowFrameworkMessage(kSaveFailed + path + ": " + reason);
        return false;
    };
    // A file the program would refuse to open again is not written.
    const std::vector<std::uint8_t> bytes = Serialize();
    if (ParameterFile::Decode(bytes).status != ParameterFile::Status::Ok)
        return fail(ParameterFile::Message(ParameterFile::Status::OutOfRange));
    // Complete or not at all: a failed save leaves the old file as it was.
    std::string reason;
    if (!SafeFileWriter::WriteFile(path, bytes.data(), bytes.size(), &reason)) return fail(reason);
    pathName_ = path;
    return true;
}

}  // namespace zorvi
