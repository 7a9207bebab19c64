// The bells of the main window and the one path every sound goes through.
#include "sound/bells.h"

#include <algorithm>

#include "app/timer_dlg.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace sound {

bool PlaySoundByName(const std::string& name, const std::string& bell) {
    platform::SoundRequest request;
    request.bell = bell;
    if (platform::EntryExists(name)) {
        request.source = platform::SoundRequest::Source::File;
        request.fileName = name;
    }
    return platform::CurrentHost().PlaySound(request);
}

int RandomPick(int count) {
    const long long index = platform::RandomDraw(platform::rand(), count);
    return static_cast<int>(std::min<long long>(index, count - 1));
}

}  // namespace sound

namespace {

// The entry a bell of this list rings: the selected one, or for "Random
// Soundfile" a random one. With no selection the name is empty, which rings
// the chime.
std::string PickFrom(const platform::ComboBoxModel& list, int* drawn) {
    int selection = list.Selection();
    if (list.EntryText(selection) == kRandomSoundfile) {
        selection = sound::RandomPick(list.Count());
        if (drawn != nullptr) {
            *drawn = selection;
        }
    }
    return list.EntryText(selection);
}

}  // namespace

void CTimerDlg::PlayStartBell() {
    UpdateData(true);
    sound::PlaySoundByName(PickFrom(*m_cmbMedSound, &m_nMedRandomSound), "Meditation start bell");
}

void CTimerDlg::PlayReminderBell() {
    UpdateData(true);
    sound::PlaySoundByName(PickFrom(*m_cmbRemSound, nullptr), "Reminder bell");
}

void CTimerDlg::RingReminder() {
    // Drawn whether it rings or keeps quiet, so the draws after it are the same.
    UpdateData(true);
    const std::string name = PickFrom(*m_cmbRemSound, nullptr);
    if (!KeepQuiet()) {
        sound::PlaySoundByName(name, "Reminder bell");
    }
}

void CTimerDlg::PlayEndBell() {
    UpdateData(true);
    int selection = m_cmbMedSound->Selection();
    if (m_cmbMedSound->EntryText(selection) == kRandomSoundfile) {
        selection = m_nMedRandomSound;  // the start bell's draw, not a new one
    }
    const std::string name = m_cmbMedSound->EntryText(selection);
    platform::Host& host = platform::CurrentHost();
    sound::PlaySoundByName(name, "Meditation end bell");
    host.Sleep(3000);
    sound::PlaySoundByName(name, "Meditation end bell");
    host.Sleep(4000);
    sound::PlaySoundByName(name, "Meditation end bell");
}

void CTimerDlg::PlayBellByName(const std::string& name, const std::string& bell) {
    // A name that could not be a file name here rings the chime.
    sound::PlaySoundByName(name.size() <= sound::kMaxBellNameLength ? name : std::string(), bell);
}
