/*
 * Runs a dialog's life. Create builds one model per template control, indexes those with an id,
 * and calls OnInitDialog, whose default copies members into controls through DoDataExchange. Host
 * reports (User* calls, timers, paint, visibility) go through the event table in Dispatch, with OK
 * and Cancel as fallbacks. EndDialog only records a result and tells the host. Destroy, which
 * DoModal runs after the modal loop, dispatches Destroy, kills timers, detaches handles and frees
 * the models.
 */
#include "platform/dialog.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace platform {

namespace {
// The process's one host: null until SetCurrentHost, so CurrentHost throws and the destructor
// tells no host.
Host* g_host = nullptr;

template <class Model>
Model* ModelOf(Dialog& dialog, int id) {
    // An unknown id, a closed dialog (it has no models) or a control of another kind is a logic
    // error, thrown rather than skipped.
    auto* model = dynamic_cast<Model*>(dialog.FindControl(id));
    if (model == nullptr) {
        throw std::logic_error("no control of that kind with id " + std::to_string(id));
    }
    return model;
}
}  // namespace

Host& CurrentHost() {
    if (g_host == nullptr) {
        throw std::logic_error("no host");
    }
    return *g_host;
}

void SetCurrentHost(Host* host) {
    g_host = host;
}

// Data exchange ------------------------------------------------------------

void DataExchange::Control(int id, ComboBox& handle) {
    handle.Attach(ModelOf<ComboBoxModel>(dialog_, id));
    // The lambda holds a reference to the handle, so the handle must still exist at the next
    // exchange or at Destroy, when it is detached.
    dialog_.detachers_.push_back([&handle] { handle.Attach(nullptr); });
}

void DataExchange::Control(int id, ListBox& handle) {
    handle.Attach(ModelOf<ListBoxModel>(dialog_, id));
    dialog_.detachers_.push_back([&handle] { handle.Attach(nullptr); });
}

void DataExchange::Control(int id, Button& handle) {
    handle.Attach(ModelOf<platform::Control>(dialog_, id));
    dialog_.detachers_.push_back([&handle] { handle.Attach(nullptr); });
}

void DataExchange::Text(int id, std::string& value) {
    // Once a number field has been refused, the rest of the exchange does nothing, so later
    // members keep their values.
    if (failed_) {
        return;
    }
    auto* model = ModelOf<platform::Control>(dialog_, id);
    if (saving_) {
        value = model->Text();
    } else {
        model->SetText(value);
    }
}

void DataExchange::Check(int id, int& value) {
    if (failed_) {
        return;
    }
    auto* model = ModelOf<CheckBoxModel>(dialog_, id);
    if (saving_) {
        value = model->Check();
    } else {
        // SetCheck turns a value outside 0..2 into 0.
        model->SetCheck(value);
    }
}

namespace {
std::string& Title() {
    static std::string title;
    return title;
}
}  // namespace

const std::string& ApplicationTitle() {
    return Title();
}
void SetApplicationTitle(std::string title) {
    Title() = std::move(title);
}

bool ReadNumberField(const std::string& text, bool isSigned, long long& value) {
    // Only the first 31 characters count: 31 blanks followed by "5" read as a blank field and are
    // refused.
    const std::string field = text.substr(0, 31);
    std::size_t i = 0;
    auto blank = [&](std::size_t at) {
        return at < field.size() && (field[at] == ' ' || field[at] == '\t');
    };
    while (blank(i)) {
        ++i;
    }
    // Looked at before the sign, so "0" and "007" read as 0 and 7, while "-0", "+0" and a blank
    // field are refused.
    const bool startsWithZero = i < field.size() && field[i] == '0';
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        if (negative && !isSigned) {
            return false;
        }
        ++i;
    }
    // A negative signed value may reach 2147483648 so that -2147483648 fits. Clamping at each
    // digit holds "99999999999" to 4294967295 when unsigned and keeps magnitude * 10 far inside
    // long long.
    const long long limit = isSigned ? (negative ? 2147483648LL : 2147483647LL) : 4294967295LL;
    long long magnitude = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        magnitude = std::min(limit, magnitude * 10 + (field[i] - '0'));
        ++i;
    }
    while (blank(i)) {
        ++i;
    }
    // Anything left over refuses the field: "12a" stops at 'a', and "1 2" stops at the second
    // digit after the blank.
    if (i != field.size() || (magnitude == 0 && !startsWithZero)) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

void DataExchange::Refuse(int id, const char* message) {
    failed_ = true;
    // FocusAndSelect only records the id; the view acts on it through FocusRequest.
    dialog_.MessageBox(message, ApplicationTitle(), MessageIcon::Exclamation);
    dialog_.FocusAndSelect(id);
}

template <class Value>
void DataExchange::ExchangeNumber(int id, Value& value, const char* refusal) {
    if (failed_) {
        return;
    }
    auto* model = ModelOf<platform::Control>(dialog_, id);
    if (!saving_) {
        // Into the control the value is written in decimal, for example -5 for an int32_t, with no
        // validation.
        model->SetText(std::to_string(value));
        return;
    }
    long long read = 0;
    if (!ReadNumberField(model->Text(), std::is_signed_v<Value>, read)) {
        Refuse(id, refusal);
        return;
    }
    // ReadNumberField has already held the value to -2147483648..2147483647 for signed or
    // 0..4294967295 for unsigned, so the cast keeps it.
    value = static_cast<Value>(read);
}

void DataExchange::Number(int id, std::uint32_t& value) {
    ExchangeNumber(id, value, "Please enter a positive integer.");
}

void DataExchange::Number(int id, std::int32_t& value) {
    ExchangeNumber(id, value, "Please enter an integer.");
}

// Dialog -------------------------------------------------------------------

Dialog::Dialog(const DialogTemplate& layout) : layout_(layout), caption_(layout.caption) {}

// open_ is still set only when Destroy has not run, as for a host that called Create alone.
Dialog::~Dialog() {
    // The derived part is gone already, so no handler may run; only the host
    // has to let go of this window.
    if (open_ && g_host != nullptr) {
        g_host->KillAllTimers(*this);
        g_host->DialogGone(*this);
    }
}

int Dialog::DoModal() {
    Create();
    // OnInitDialog may already have ended the dialog; the loop is then skipped, but Destroy still
    // runs and the result survives it.
    if (!ended_) {
        CurrentHost().RunModalLoop(*this);
    }
    Destroy();
    return result_;
}

void Dialog::SetCaption(std::string caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = std::move(caption);
    if (captionObserver_) {
        captionObserver_(caption_);
    }
}

void Dialog::Create() {
    // Each Create starts again from the template, with the caption, fresh models and a reset run
    // state, so a dialog can be run more than once. Controls without an id stay out of byId_, and
    // of two with one id the later wins.
    caption_ = layout_.caption;
    controls_.clear();
    byId_.clear();
    for (const ControlTemplate& control : layout_.controls) {
        std::unique_ptr<platform::Control> model;
        switch (control.kind) {
            case ControlKind::ComboBox:
                model = std::make_unique<ComboBoxModel>(control);
                break;
            case ControlKind::ListBox:
                model = std::make_unique<ListBoxModel>(control);
                break;
            case ControlKind::CheckBox:
                model = std::make_unique<CheckBoxModel>(control);
                break;
            default:
                model = std::make_unique<platform::Control>(control);
                break;
        }
        if (control.id != kNoId) {
            byId_[control.id] = model.get();
        }
        controls_.push_back(std::move(model));
    }
    open_ = true;
    ended_ = false;
    result_ = 0;
    focusRequest_ = kNoId;
    // Called last, so the models exist and open_ is set when it exchanges; its return value is
    // ignored.
    OnInitDialog();
}

void Dialog::Destroy() {
    if (!open_) {
        return;
    }
    // Destroy handlers run first, while the controls still exist to be read.
    Dispatch(Event::Destroy, kNoId);
    CurrentHost().KillAllTimers(*this);
    // Handles are detached before the models are freed, so none is left pointing at a freed model.
    for (auto& detach : detachers_) {
        detach();
    }
    detachers_.clear();
    byId_.clear();
    controls_.clear();
    open_ = false;
}

void Dialog::EndDialog(int result) {
    // Only the first call counts; it records the result and tells the host, and the models live on
    // until Destroy.
    if (!open_ || ended_) {
        return;
    }
    ended_ = true;
    result_ = result;
    CurrentHost().DialogEnded(*this);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    if (!open_) {
        return false;
    }
    // Attachments are made afresh by every exchange.
    for (auto& detach : detachers_) {
        detach();
    }
    detachers_.clear();
    // A fresh exchange per call, so a refusal in an earlier call does not carry over.
    DataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

int Dialog::MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    MessageBoxRequest request;
    request.owner = this;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    return CurrentHost().MessageBox(request);
}

platform::Control* Dialog::FindControl(int id) const {
    auto it = byId_.find(id);
    // byId_ is emptied by Destroy, so a closed dialog finds nothing.
    return it == byId_.end() ? nullptr : it->second;
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
    if (platform::Control* control = FindControl(id)) {
        control->SetText(text);
    }
}

void Dialog::SetTimer(unsigned id, std::uint32_t periodMs, TimerPhase phase) {
    CurrentHost().SetTimer(*this, id, periodMs, phase);
}

void Dialog::KillTimer(unsigned id) {
    CurrentHost().KillTimer(*this, id);
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // A refused field keeps the dialog open, with the focus request pointing at that field.
    if (UpdateData(true)) {
        EndDialog(kIdOk);
    }
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

// The first matching entry in registration order wins. A Timer entry matches whatever id is passed
// and gets the timer's id as its argument: Dispatch(Timer, kNoId, 7) calls the first Timer handler
// with 7.
bool Dialog::Dispatch(Event event, int id, unsigned argument) {
    for (const Entry& entry : table_) {
        if (entry.event == event && (entry.id == id || event == Event::Timer)) {
            entry.handler(argument);
            return true;
        }
    }
    return false;
}

void Dialog::Command(int id) {
    // A Click handler for kIdOk or kIdCancel replaces OnOK or OnCancel entirely.
    if (Dispatch(Event::Click, id)) {
        return;
    }
    if (id == kIdOk) {
        OnOK();
    } else if (id == kIdCancel) {
        OnCancel();
    }
}

void Dialog::UserClick(int id) {
    if (!open_ || ended_) {
        return;
    }
    platform::Control* control = FindControl(id);
    if (control == nullptr) {
        return;
    }
    // The check box is toggled before Command, so its handler sees the new state; kinds other than
    // check boxes and push buttons are ignored.
    if (auto* check = dynamic_cast<CheckBoxModel*>(control)) {
        check->Toggle();
    } else if (control->Kind() != ControlKind::PushButton) {
        return;
    }
    Command(id);
}

void Dialog::UserSelect(int id, int index) {
    if (!open_ || ended_) {
        return;
    }
    platform::Control* control = FindControl(id);
    if (auto* combo = dynamic_cast<ComboBoxModel*>(control)) {
        // The model holds the new selection before SelectionChange handlers run; an index out of
        // range becomes -1.
        combo->Select(index);
    } else if (auto* list = dynamic_cast<ListBoxModel*>(control)) {
        list->Select(index);
    } else {
        return;
    }
    Dispatch(Event::SelectionChange, id);
}

void Dialog::UserEditText(int id, std::string text) {
    // When the dialog is closed, FindControl gives null, so the edit is dropped; no event is
    // dispatched for it.
    if (platform::Control* control = FindControl(id)) {
        if (control->Kind() == ControlKind::Edit || control->Kind() == ControlKind::ComboBox) {
            control->SetText(std::move(text));
        }
    }
}

void Dialog::UserEnter() {
    if (open_ && !ended_) {
        Command(kIdOk);
    }
}

void Dialog::UserEscape() {
    if (open_ && !ended_) {
        Command(kIdCancel);
    }
}

void Dialog::UserClose() {
    if (!open_ || ended_) {
        return;
    }
    // A Close handler replaces the default Cancel; DefaultClose lets it fall back to Cancel.
    if (!Dispatch(Event::Close, kNoId)) {
        Command(kIdCancel);
    }
}

void Dialog::DispatchTimer(unsigned id) {
    if (open_) {
        Dispatch(Event::Timer, kNoId, id);
    }
}

void Dialog::DispatchPaint(const PaintContext& context) {
    if (!open_) {
        return;
    }
    // The context is borrowed only while the handlers run; CurrentPaint is null at any other time.
    paint_ = &context;
    Dispatch(Event::Paint, kNoId);
    paint_ = nullptr;
}

void Dialog::SetSeen(bool seen) {
    if (ProgramAsleep::Now()) {
        // While asleep only the last report is held: hidden and then shown again delivers "shown",
        // and nothing at all if that equals seen_.
        heldSeen_ = seen;
        return;
    }
    // An awake report supersedes a held one, which would otherwise be delivered later on top of
    // it.
    heldSeen_.reset();
    if (seen == seen_) {
        return;
    }
    seen_ = seen;
    if (open_) {
        Dispatch(Event::Seen, kNoId);
    }
}

void Dialog::TimeChanged() {
    if (ProgramAsleep::Now()) {
        // Several changes while asleep collapse into one delivery.
        heldTimeChange_ = true;
        return;
    }
    heldTimeChange_ = false;
    if (open_) {
        Dispatch(Event::TimeChange, kNoId);
    }
}

void Dialog::DeliverHeld() {
    if (heldSeen_) {
        const bool seen = *heldSeen_;
        // Cleared before SetSeen, which holds the value again if the program is still asleep;
        // visibility is delivered before the time change.
        heldSeen_.reset();
        SetSeen(seen);
    }
    if (heldTimeChange_) {
        TimeChanged();
    }
}

}  // namespace platform
