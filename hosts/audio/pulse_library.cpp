#include "hosts/audio/pulse_library.h"

#include <dlfcn.h>

namespace audio {

std::unique_ptr<PulseLibrary> OpenPulseLibrary(const char* file) {
    // Local: its symbols do not take the place of anything already loaded.
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    auto library = std::make_unique<PulseLibrary>();
    bool whole = true;
#define SELVANTORA_PULSE_FIND(name)                                                          \
    library->name = reinterpret_cast<decltype(library->name)>(::dlsym(handle, "pa_" #name)); \
    whole = whole && library->name != nullptr;
    SELVANTORA_PULSE_FUNCTIONS(SELVANTORA_PULSE_FIND)
#undef SELVANTORA_PULSE_FIND
    if (!whole) {
        ::dlclose(handle);
        return nullptr;
    }
    return library;  // the handle stays open with the functions
}

const PulseLibrary* Pulse() {
    static const std::unique_ptr<PulseLibrary> library = OpenPulseLibrary("libpulse.so.0");
    return library.get();
}

}  // namespace audio
