// Fuzzes the settings loader: whatever the bytes, loading must not crash,
// hang or take memory for data that is not there, and must leave the alarm
// lists of one length. Saving and loading again settles at once: after one
// more round (which turns a stored -1 into 0), a saved file loads to itself.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "app/timer_dlg.h"
#include "hosts/sim/sim_host.h"
#include "settings/archive.h"
#include "tests/test_support.h"

namespace {

struct Window {
    Window() { host.Open(dlg); }
    sim::SimHost host;
    CTimerDlg dlg;
};

std::string Load(CTimerDlg& dlg, const std::string& bytes) {
    std::istringstream in(bytes);
    settings::Archive load(in, bytes.size());
    dlg.Serialize(load);
    settings::Archive save;
    dlg.Serialize(save);
    return save.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty folder of its own, so that no settings or sound files lying
    // about change the window the inputs are loaded into; removed at exit.
    static testing_support::TempCurrentDirectory folder;
    static Window* window = new Window;
    CTimerDlg& dlg = window->dlg;
    const std::string saved = Load(dlg, std::string(reinterpret_cast<const char*>(data), size));
    if (dlg.m_alarmTimes.size() != dlg.m_alarmDays.size() ||
        dlg.m_alarmTimes.size() != dlg.m_alarmSounds.size()) {
        std::abort();
    }
    const std::string settled = Load(dlg, saved);
    if (Load(dlg, settled) != settled) {
        std::abort();
    }
    return 0;
}
