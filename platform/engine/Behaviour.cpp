/*
 * Forwards a behaviour's shortcuts to its engine and turns JSON values from scene files into typed
 * fields. BehaviourType::Field calls ReadField, and the field's type picks the overload. A value
 * of the wrong kind throws, either std::invalid_argument from here or the JSON library's own error
 * for bools and texts, and the field keeps its old value. Floats, colours and vectors share
 * Number, and the list overloads share ReadList.
 */
#include "platform/engine/Behaviour.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace vemo::engine {

// engine_ starts out null and the constructor doesn't set it, so a behaviour's constructor can't
// use this or the other shortcuts.
SceneObject Behaviour::Find(std::string_view name) const {
    return engine_->Find(name);
}
SceneObject Behaviour::Instantiate(std::string_view templatePath) const {
    return engine_->Instantiate(templatePath);
}
void Behaviour::LoadScene(std::string_view name) const {
    engine_->LoadScene(name);
}
engine::Random& Behaviour::Random() const {
    return engine_->Random();
}
SequenceId Behaviour::StartSequence(Task task) const {
    return engine_->StartSequence(Object(), std::move(task));
}
void Behaviour::StopSequence(SequenceId id) const {
    engine_->StopSequence(id);
}

// ---- Field values from scene files ---------------------------------------------

using json = nlohmann::json;

namespace {
// A value as shown in an error: short, whatever the file holds.
std::string Brief(const json& j) {
    // The replace handler stops dump from throwing on invalid UTF-8, which would hide the real
    // error.
    std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 60) {
        // 57 bytes plus three dots makes 60; the cut may fall inside a multi-byte character.
        text.resize(57);
        text += "...";
    }
    return text;
}

float Number(const json& j) {
    // A double beyond float's range does not convert: refused, not rounded.
    const double wide = j.is_number() ? j.get<double>() : 0.0;
    // wide is 0 for a non-number, so is_number has to be tested as well. 1e39 is refused here,
    // though a double field accepts it.
    if (!j.is_number() || !std::isfinite(wide) ||
        std::fabs(wide) > std::numeric_limits<float>::max()) {
        throw std::invalid_argument("expected a number, got " + Brief(j));
    }
    return static_cast<float>(wide);
}
}  // namespace

void ReadField(const json& j, bool& out) {
    out = j.get<bool>();
}
void ReadField(const json& j, int& out) {
    // Unsigned values are compared as uint64_t, because 18446744073709551615 read as int64_t would
    // become -1 and pass. 3000000000 is refused, and so is 5.0, which the JSON library holds as a
    // floating-point number.
    const bool fits = j.is_number_unsigned()
                          ? j.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}
                          : j.is_number_integer() &&
                                j.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                j.get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        throw std::invalid_argument("expected a whole number that fits an int, got " + Brief(j));
    }
    out = static_cast<int>(j.get<int64_t>());
}
void ReadField(const json& j, float& out) {
    out = Number(j);
}
void ReadField(const json& j, double& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
        throw std::invalid_argument("expected a number, got " + Brief(j));
    }
    out = j.get<double>();
}
void ReadField(const json& j, std::string& out) {
    out = j.get<std::string>();
}

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

void ReadField(const json& j, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            throw std::invalid_argument("a colour text is \"#RRGGBB\" or \"#RRGGBBAA\", not \"" +
                                        s + "\"");
        }
        float channels[4] = {1, 1, 1, 1};
        // For 7 characters i runs from 0 to 2, so alpha keeps its 1. In "#FF8000" the middle pair
        // gives 8 * 16 + 0 = 128, about 0.502.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) {
                throw std::invalid_argument("bad colour \"" + s + "\"");
            }
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        throw std::invalid_argument("a colour is [r, g, b] or [r, g, b, a], got " + Brief(j));
    }
    // Array channels are taken as given, neither divided by 255 nor clamped, so 1 here equals FF
    // in a text.
    out = {Number(j[0]), Number(j[1]), Number(j[2]), j.size() == 4 ? Number(j[3]) : 1.0f};
}

void ReadField(const json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2) {
        throw std::invalid_argument("expected [x, y], got " + Brief(j));
    }
    out = {Number(j[0]), Number(j[1])};
}

void ReadField(const json& j, Vector3& out) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) {
        throw std::invalid_argument("expected [x, y, z], got " + Brief(j));
    }
    // A pair is accepted too, with z set to 0.
    out = {Number(j[0]), Number(j[1]), j.size() == 3 ? Number(j[2]) : 0.0f};
}

namespace {
template <class V>
void ReadList(const json& j, std::vector<V>& out) {
    if (!j.is_array()) {
        throw std::invalid_argument("expected an array, got " + Brief(j));
    }
    // Filled aside and moved in at the end, so a bad item leaves the old list whole; an empty
    // array clears it.
    std::vector<V> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        ReadField(j[i], values[i]);
    }
    out = std::move(values);
}
}  // namespace

// The list overloads are thin wrappers because ReadList is private to this file, while
// BehaviourType::Field needs functions declared in the header.
void ReadField(const json& j, std::vector<int>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<float>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<double>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<std::string>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<Color>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<Vector2>& out) {
    ReadList(j, out);
}
void ReadField(const json& j, std::vector<Vector3>& out) {
    ReadList(j, out);
}

}  // namespace vemo::engine
