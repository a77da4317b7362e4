// Dialogs: a window of controls with identifiers, and init, command, timer and close callbacks. Modal
// dialogs run a nested loop that keeps dispatching hidden windows' messages (sockets), never the handler
// tree's delivery pass; modeless ones register with the module and live beside the show.
#pragma once
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include <cstddef>
#include <cstdint>

enum xControlKind : int
{
    eCtlText = 0,     // static text
    eCtlEdit = 1,     // one-line edit field
    eCtlPassword = 2, // edit field that shows '*'
    eCtlButton = 3,
    eCtlDefButton = 4, // the button Enter presses
    eCtlCheck = 5,
    eCtlProgress = 6, // progress bar
    eCtlGroup = 7,    // a frame with a caption
    eCtlList = 8,     // drop-down list: one of its items or none
    eCtlCombo = 9,    // editable drop-down: an edit field with a list whose items fill it
    eCtlRadio = 10,   // radio button; radio buttons next to each other in the table form one group
    eCtlPicture = 11, // the show's emblem
};

struct xControlSpec
{
    int id;
    xControlKind kind;
    int x, y, width, height; // in the show's 640x480 coordinates, relative to the dialog
    const char* text;
    int maxLength; // edit fields: characters allowed (0: 255)
};

class xDialogImpl;

class xDialog : public xObject
{
public:
    xDialog(const char* title, int width, int height, const xControlSpec* controls, int count);
    virtual ~xDialog();

    // Runs the dialog modally; returns the value given to EndDialog.
    int DoModal();
    // How a modeless dialog registers with the module: as its modeless dialog, as its modeless property
    // sheet (a wizard), or not at all (a box owned by one of those, as the small progress box is).
    enum Registration
    {
        eAsModelessDialog,
        eAsPropertySheet,
        eUnregistered,
    };
    // Shows the dialog modelessly.
    bool CreateModeless(Registration registration = eAsModelessDialog);
    void Destroy();
    bool IsOpen() const;
    void EndDialog(int result);
    xWindow Window() const;

    void SetTitle(const char* title);
    void SetItemText(int id, const char* text);
    size_t GetItemText(int id, char* buffer, size_t size) const;
    void SetCheck(int id, bool checked);
    bool GetCheck(int id) const;
    void EnableItem(int id, bool enabled);
    void ShowItem(int id, bool shown);
    void SetProgress(int id, int position, int range);
    bool SetTimer(int id, uint32_t milliseconds);
    void KillTimer(int id);
    // Acts as if the control was clicked (tests and scripted runs use it too); a radio button becomes
    // the checked one of its group.
    void Press(int id);

    // Lists and combos: items in order, the selection an index or -1.
    void SetItems(int id, const char* const* items, int count);
    // Inserts at position (-1: at the end); returns the item's index, or -1.
    int AddItem(int id, const char* text, int position = -1);
    void RemoveItem(int id, int index);
    void SetItemAt(int id, int index, const char* text);
    int GetItemCount(int id) const;
    // "" for an index out of range.
    const char* GetItemAt(int id, int index) const;
    int GetSelection(int id) const;
    // A combo's edit field takes the item's text.
    void SetSelection(int id, int index);
    // Chooses an item as the user does: selects it and runs the control's command.
    void Choose(int id, int index);
    // Types text into an edit or combo field as the user does: the field takes it (a combo loses its
    // selection) and the control's command runs.
    void Type(int id, const char* text);

    // Keyboard focus: the control that receives typing; the first field when the dialog opens.
    void SetFocus(int id);
    int GetFocus() const;
    // Hides the whole dialog (it stays open) or shows it again.
    void SetVisible(bool visible);
    bool IsVisible() const;

protected:
    virtual bool OnInit() { return true; }
    // Default: OK and Cancel end the dialog with their identifier.
    virtual void OnCommand(int id);
    virtual void OnTimer(int) {}
    virtual void OnClose() { EndDialog(2); }

private:
    friend class xDialogImpl;
    xDialogImpl* m_impl;
};

// Non-interactive runs: after OnInit a modal dialog calls the script (which may fill fields and Press
// buttons); without a script, or when the script leaves it open, its default button is pressed.
using xDialogScript = void (*)(xDialog* dialog, void* context);
void xDialogSetScript(xDialogScript script, void* context);
