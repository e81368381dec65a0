#pragma once

#include <string>
#include <vector>

#include "engine/lattice/StatusReporter.h"

namespace zorvi::testing {

// Records the status bar's calls and keeps its progress position as the bar would.
class RecordingStatus : public StatusReporter {
  public:
    struct Event {
        char kind;  // 'T' text, 'R' reset, 'S' step
        std::string text;
        std::int64_t i = 0;
        std::int64_t total = 0;
        int position = 0;
    };
    void SetStatusText(const std::string& text) override {
        events.push_back({'T', text, 0, 0, position});
    }
    void ResetProgress() override {
        position = 0;
        events.push_back({'R', {}, 0, 0, 0});
    }
    void StepProgress(std::int64_t i, std::int64_t total) override {
        if (total <= 100 || i % (total / 100) != 0) return;
        if (position < 100) ++position;
        events.push_back({'S', {}, i, total, position});
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> r;
        for (const auto& e : events)
            if (e.kind == 'T') r.push_back(e.text);
        return r;
    }
    // Steps made while the given message was the last one shown.
    std::vector<Event> StepsDuring(const std::string& text) const {
        std::vector<Event> r;
        bool in = false;
        for (const auto& e : events) {
            if (e.kind == 'T') in = e.text == text;
            if (in && e.kind == 'S') r.push_back(e);
        }
        return r;
    }
    std::vector<Event> events;
    int position = 0;
};

}  // namespace zorvi::testing
