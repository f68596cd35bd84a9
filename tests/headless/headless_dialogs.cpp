// Dialogs, the file dialog and help, answered from the tests' scripts.
#include <algorithm>

#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/headless/headless.h"

using headless::Current;
using headless::Mutex;

namespace pf {

namespace {

// Takes no lock; every caller in this file holds Mutex() first. Returns null once DialogBox has
// erased the dialog at its end.
headless::DialogRecord* FindDialogRecord(Window dialog)
{
    auto open = Current().openDialogs.find(dialog);
    return open == Current().openDialogs.end() ? nullptr : &open->second;
}

// Returns null for a dialog that is not open, and for a template control with NO_ID, because
// DialogBox never stores those.
headless::ControlState* FindControl(Window dialog, std::uint16_t itemId)
{
    headless::DialogRecord* record = FindDialogRecord(dialog);
    if (!record)
        return nullptr;
    auto control = record->controls.find(itemId);
    return control == record->controls.end() ? nullptr : &control->second;
}

bool IsPushButton(int kind)
{
    return kind == static_cast<int>(res::ControlKind::PushButton) ||
           kind == static_cast<int>(res::ControlKind::DefaultPushButton);
}

// The radio buttons of the group that holds `itemId`, in template order.
std::vector<std::uint16_t> RadioGroupOf(const res::DialogTemplate& dialog, std::uint16_t itemId)
{
    // Each CTL_GROUP control starts a new group, and the clear comes before that control is added.
    // Once itemId has been seen, the next group start ends the walk. Example: A(group, radio),
    // B(radio), C(group, radio) with itemId B gives {A, B}. If itemId is not in the template, the
    // result is empty.
    std::vector<std::uint16_t> group;
    bool found = false;
    for (const res::DialogControl& control : dialog.controls) {
        if (control.flags & res::CTL_GROUP) {
            if (found)
                break;
            group.clear();
        }
        if (control.kind == res::ControlKind::AutoRadioButton)
            group.push_back(control.id);
        if (control.id == itemId)
            found = true;
    }
    return found ? group : std::vector<std::uint16_t>{};
}

// A missing record counts as dismissed. DialogBox checks this before each scripted action, so any
// actions after a dismissal are dropped.
bool Dismissed(Window dialog)
{
    std::lock_guard lock(Mutex());
    headless::DialogRecord* record = FindDialogRecord(dialog);
    return !record || record->dismissed;
}

// A click as the user makes it: auto buttons change state first, then the
// procedure hears of it.
void Click(Window dialog, const res::DialogTemplate& dialogTemplate, WindowProc proc, std::uint16_t itemId)
{
    // kind is copied out so that proc runs after the lock is released. proc may call
    // SetDialogItemText and the like, which lock the non-recursive Mutex() again.
    int kind;
    {
        std::lock_guard lock(Mutex());
        headless::ControlState* control = FindControl(dialog, itemId);
        // Clicks on unknown or disabled controls are dropped, and the procedure is never told of
        // them.
        if (!control || !control->enabled)
            return;
        kind = control->kind;
        if (kind == static_cast<int>(res::ControlKind::AutoCheckBox))
            control->checked = !control->checked;
        if (kind == static_cast<int>(res::ControlKind::AutoRadioButton)) {
            // Within the group, only the clicked button ends up checked; every other member that
            // exists is cleared.
            for (std::uint16_t member : RadioGroupOf(dialogTemplate, itemId))
                if (headless::ControlState* other = FindControl(dialog, member))
                    other->checked = member == itemId;
        }
    }
    // Push buttons reach the procedure as WM_COMMAND with the item id. Every other kind arrives as
    // WM_CONTROL carrying BN_CLICKED.
    if (IsPushButton(kind))
        proc(dialog, WM_COMMAND, itemId, 0);
    else
        proc(dialog, WM_CONTROL, MakeParam(itemId, BN_CLICKED), 0);
}

}  // namespace

std::uint32_t DialogBox(Window owner, std::uint16_t dialogId, WindowProc proc)
{
    // Returns 0 for an unknown template, before any record is made.
    const res::DialogTemplate* dialogTemplate = res::FindDialog(dialogId);
    if (!dialogTemplate)
        return 0;
    // With no procedure, DefDialogProc closes the dialog on any WM_COMMAND.
    if (!proc)
        proc = DefDialogProc;

    Window dialog;
    headless::DialogScript script{dialogId, {}};
    {
        std::lock_guard lock(Mutex());
        headless::State& s = Current();
        // Dialog ids come from nextWindow, the same counter that CreateHelpInstance uses.
        dialog = s.nextWindow++;
        headless::DialogRecord record;
        record.dialogId = dialogId;
        record.owner = owner;
        for (const res::DialogControl& control : dialogTemplate->controls) {
            if (control.id == res::NO_ID)
                continue;
            // Every control starts unchecked. Enabled is taken from CTL_DISABLED, and the flags
            // are kept so that SetText can honour CTL_READONLY.
            record.controls[control.id] = {static_cast<int>(control.kind), control.text, false,
                                           !(control.flags & res::CTL_DISABLED), control.flags};
        }
        s.openDialogs[dialog] = std::move(record);
        s.dialogsRun.push_back(dialogId);
        // Only the first script for this dialog id is taken. Scripts queued for other dialogs, or
        // for later runs, keep their order.
        auto scripted = std::find_if(s.dialogScripts.begin(), s.dialogScripts.end(),
                                     [dialogId](const headless::DialogScript& d) { return d.dialogId == dialogId; });
        if (scripted != s.dialogScripts.end()) {
            script = std::move(*scripted);
            s.dialogScripts.erase(scripted);
        } else {
            // No script: the user leaves with Cancel, or the only button there is.
            const std::uint16_t leave = FindControl(dialog, DID_CANCEL) ? DID_CANCEL : DID_OK;
            script.actions.push_back({headless::DialogAction::Click, leave, {}});
        }
    }

    // WM_INITDLG goes out without the lock, before any scripted action.
    proc(dialog, WM_INITDLG, 0, 0);
    for (const headless::DialogAction& action : script.actions) {
        if (Dismissed(dialog))
            break;
        if (action.kind == headless::DialogAction::SetText) {
            {
                std::lock_guard lock(Mutex());
                headless::ControlState* control = FindControl(dialog, action.itemId);
                // SetText on a missing, disabled or read-only control is skipped, and no EN_CHANGE
                // is sent.
                if (!control || !control->enabled || (control->flags & res::CTL_READONLY))
                    continue;
                control->text = action.text;
            }
            proc(dialog, WM_CONTROL, MakeParam(action.itemId, EN_CHANGE), 0);
        } else {
            Click(dialog, *dialogTemplate, proc, action.itemId);
        }
    }

    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    headless::DialogRecord& record = s.openDialogs[dialog];
    // A script that only sets text and never clicks Cancel or OK therefore returns DID_CANCEL.
    if (!record.dismissed)
        record.result = DID_CANCEL;  // a script that never closed the dialog: closed by the system
    const std::uint32_t result = record.result;
    // The final control states stay readable in lastDialog after the dialog is gone.
    s.lastDialog = std::move(record);
    s.openDialogs.erase(dialog);
    return result;
}

// Any WM_COMMAND closes the dialog, with the low word of mp1 as the result; every other message is
// ignored.
Param DefDialogProc(Window dialog, Message msg, Param mp1, Param)
{
    if (msg == WM_COMMAND)
        DismissDialog(dialog, LowWord(mp1));
    return 0;
}

// Only marks the record. The script stops before its next action, not in the middle of the current
// one.
void DismissDialog(Window dialog, std::uint32_t result)
{
    std::lock_guard lock(Mutex());
    if (headless::DialogRecord* record = FindDialogRecord(dialog)) {
        record->dismissed = true;
        record->result = result;
    }
}

void SetDialogItemText(Window dialog, std::uint16_t itemId, const std::string& text)
{
    std::lock_guard lock(Mutex());
    if (headless::ControlState* control = FindControl(dialog, itemId))
        control->text = text;
}

// Text longer than maxChars is cut to maxChars characters. An unknown control gives an empty
// string.
std::string QueryDialogItemText(Window dialog, std::uint16_t itemId, std::size_t maxChars)
{
    std::lock_guard lock(Mutex());
    headless::ControlState* control = FindControl(dialog, itemId);
    return control ? control->text.substr(0, maxChars) : std::string{};
}

void SetDialogItemChecked(Window dialog, std::uint16_t itemId, bool checked)
{
    std::lock_guard lock(Mutex());
    if (headless::ControlState* control = FindControl(dialog, itemId))
        control->checked = checked;
}

bool QueryDialogItemChecked(Window dialog, std::uint16_t itemId)
{
    std::lock_guard lock(Mutex());
    headless::ControlState* control = FindControl(dialog, itemId);
    return control && control->checked;
}

void EnableDialogItem(Window dialog, std::uint16_t itemId, bool enable)
{
    std::lock_guard lock(Mutex());
    if (headless::ControlState* control = FindControl(dialog, itemId))
        control->enabled = enable;
}

void SetDialogFocus(Window dialog, std::uint16_t itemId)
{
    std::lock_guard lock(Mutex());
    if (headless::DialogRecord* record = FindDialogRecord(dialog))
        record->focus = itemId;
}

// Every request is logged before it is answered. With no queued answer, the result given is the
// one the header describes as the user cancelling.
FileDialogResult FileDialog(Window owner, FileDialogKind kind, const std::string& initialName)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    s.fileDialogRequests.push_back({owner, kind, initialName});
    if (s.fileDialogAnswers.empty())
        return {true, false, {}};
    FileDialogResult answer = s.fileDialogAnswers.front();
    s.fileDialogAnswers.pop_front();
    return answer;
}

// returnCode is always set to 0. A new instance replaces any earlier one, so only the latest id is
// accepted by the functions below.
Window CreateHelpInstance(const HelpInit& init, std::uint32_t* returnCode)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    *returnCode = 0;
    if (!s.helpLibraryPresent || res::HelpTable(init.helpTableId).empty())
        return 0;
    s.helpInstance = s.nextWindow++;
    return s.helpInstance;
}

// Only the current instance and a nonzero frame are accepted.
bool AssociateHelpInstance(Window help, Window frame)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    if (help == 0 || help != s.helpInstance || frame == 0)
        return false;
    s.helpFrame = frame;
    return true;
}

bool ShowHelpPanel(Window help, std::uint16_t panel)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // The panel must exist in the resources. Repeated panels are appended again, so
    // helpPanelsShown keeps duplicates.
    if (help == 0 || help != s.helpInstance || s.failHelpPanels || !res::FindHelpPanel(panel))
        return false;
    s.helpPanelsShown.push_back(panel);
    return true;
}

}  // namespace pf
