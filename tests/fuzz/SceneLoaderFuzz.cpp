// A scene file of any shape either loads into a prototype that stays inside
// every limit or raises our content error naming the file; it never crashes,
// hangs, or asks for memory beyond the limits. Every game behaviour is known,
// so their fields are checked as the game checks them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/ContentError.h"
#include "platform/engine/ContentLimits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/SceneLoader.h"
#include "screens/RegisterGame.h"

namespace {

struct Loader {
    vemo::engine::NullBackend backend;
    vemo::engine::ManualClock clock;
    vemo::engine::Engine engine{backend, clock};
    vemo::engine::SceneLoader loader{engine};
    Loader() {
        vemo::engine::SetLogSink([](std::string_view) {});
        vemo::RegisterGameBehaviours(engine);
    }
};

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace limits = vemo::engine::limits;
    static Loader* fuzz = new Loader;  // lives for the whole run
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The first byte picks a scene or a template, so both paths are covered.
    const bool scene = size == 0 || data[0] != 'T';
    try {
        const auto proto = scene ? fuzz->loader.ParseSceneText(text, "fuzz.json")
                                 : fuzz->loader.ParseTemplateText(text.substr(1), "fuzz.json");
        Check(proto->nodes.size() <= limits::MaxObjects);
        for (size_t i = 0; i < proto->nodes.size(); ++i) {
            const vemo::engine::ProtoNode& n = proto->nodes[i];
            Check(n.parent < static_cast<int>(i));  // parents come first
            Check(n.depth >= 1 && n.depth <= limits::MaxObjectDepth);
            Check(n.behaviours.size() <= limits::MaxBehaviours);
            Check(n.bindings.size() <= limits::MaxBindings);
            if (n.text) {
                Check(n.text->text.size() <= limits::MaxTextBytes);
                Check(n.text->fontSize >= 0 && n.text->fontSize <= limits::MaxFontSize);
            }
            if (n.particles) {
                Check(n.particles->rate >= 0 && n.particles->rate <= limits::MaxParticleRate);
                Check(n.particles->maxParticles >= 0 &&
                      n.particles->maxParticles <= limits::MaxParticles);
            }
            Check(n.size.x >= 0 && n.size.x <= limits::MaxExtent && n.size.y >= 0 &&
                  n.size.y <= limits::MaxExtent);
            for (const auto& b : n.bindings) {
                Check(b.target >= 0 && static_cast<size_t>(b.target) < proto->nodes.size());
            }
        }
    } catch (const vemo::engine::ContentError& e) {
        if (std::getenv("VEMO_FUZZ_VERBOSE") != nullptr) {
            std::fprintf(stderr, "%s\n", e.what());  // why a corpus file is refused
        }
        Check(std::string(e.what()).rfind("fuzz.json", 0) == 0 ||
              std::string(e.what()).find("Prefebs/") != std::string::npos);
    }
    return 0;
}
