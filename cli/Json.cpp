#include "Json.h"

#include <cmath>
#include <cstdio>

#include "engine/sweep/SweepTable.h"

namespace zorvi::cli {

namespace {
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}
}  // namespace

std::string Json::Number(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string Json::Shortest(double value) {
    return std::isfinite(value) ? SweepTable::Number(value) : std::string("null");
}

Json& Json::Raw(const std::string& key, const std::string& text) {
    if (!body_.empty()) body_ += ", ";
    body_ += Quote(key) + ": " + text;
    return *this;
}

Json& Json::Field(const std::string& key, const std::string& value) {
    return Raw(key, Quote(value));
}
Json& Json::Field(const std::string& key, std::int64_t value) {
    return Raw(key, std::to_string(value));
}
Json& Json::Field(const std::string& key, double value) {
    return Raw(key, Number(value));
}
Json& Json::Field(const std::string& key, bool value) {
    return Raw(key, value ? "true" : "false");
}
Json& Json::Field(const std::string& key, const Json& object) {
    return Raw(key, object.Str());
}

}  // namespace zorvi::cli
