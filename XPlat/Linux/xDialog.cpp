// Dialogs drawn with Dear ImGui over the show window.
#include "XPlat/X/xDialog.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs instead of user input in a non-interactive DoModal, with sScriptContext handed back to it.
xDialogScript sScript = nullptr;
void* sScriptContext = nullptr;
// Counts up by one for each dialog constructed and is never reused.
uint32_t sNextWindow = 0x800;
} // namespace

void xDialogSetScript(xDialogScript script, void* context)
{
    sScript = script;
    sScriptContext = context;
}

// The state behind one xDialog. Each frame, Draw turns clicks into Pending entries, and AfterFrame
// passes them to the owner. Tick drives the timers from the poll loop.
class xDialogImpl : public xGuiSurface, public xObject
{
public:
    // One row of the control table. text holds the label or initial text; edit is the
    // NUL-terminated buffer that text fields edit in place.
    struct Control
    {
        xControlSpec spec;
        std::string text;
        // Its capacity is fixed at construction; longer text is cut to fit.
        std::vector<char> edit;
        bool checked = false;
        bool enabled = true;
        bool shown = true;
        int position = 0;
        int range = 100;
        std::vector<std::string> items;
        // -1 means nothing is selected.
        int selection = -1;
    };
    struct Timer
    {
        int id;
        uint32_t period;
        uint32_t due;
    };
    // A click noted during a frame, run after it: a command, or the title bar's close.
    struct Pending
    {
        // When true, the entry is the title bar's close, and id is not used.
        bool close;
        int id;
    };

    xDialogImpl(xDialog* owner, const char* title, int width, int height, const xControlSpec* controls,
                int count)
        : m_owner(owner), m_title(title ? title : ""), m_width(width), m_height(height),
          m_window(sNextWindow++)
    {
        for (int i = 0; i < count; ++i)
        {
            Control c;
            c.spec = controls[i];
            c.text = controls[i].text ? controls[i].text : "";
            // maxLength 10 gives 11 bytes: ten characters and the terminator. A maxLength of 0 or
            // less gives 256.
            size_t cap = static_cast<size_t>(controls[i].maxLength > 0 ? controls[i].maxLength : 255) + 1;
            c.edit.assign(cap, '\0');
            // The last byte stays zero from assign, so the buffer remains terminated even when the
            // text is cut.
            std::strncpy(c.edit.data(), c.text.c_str(), cap - 1);
            m_controls.push_back(c);
        }
    }
    // Clearing the shared flag first lets a Tick or AfterFrame loop further up the stack see that
    // this object is gone.
    ~xDialogImpl() override
    {
        *m_alive = false;
        // Removes this object from the poll loop and the GUI list, so neither keeps a pointer to
        // it.
        StopTimers();
        Hide();
    }

    Control* Find(int id)
    {
        for (Control& c : m_controls)
            if (c.spec.id == id)
                return &c;
        return nullptr;
    }

    // Controls that hold a value the user sets. Only these receive the initial focus in Show.
    static bool IsField(const Control& c)
    {
        switch (c.spec.kind)
        {
        case eCtlEdit:
        case eCtlPassword:
        case eCtlList:
        case eCtlCombo:
        case eCtlCheck:
        case eCtlRadio:
            return true;
        default:
            return false;
        }
    }
    void Show()
    {
        // A dialog hidden with SetVisible(false) stays out of the GUI list even while it is open.
        if (!m_visible)
            return;
        // When no focus has been set yet, the first shown, enabled field in table order gets it.
        if (!m_focus && !m_focusRequest)
            for (const Control& c : m_controls)
                if (IsField(c) && c.shown && c.enabled)
                {
                    m_focusRequest = m_focus = c.spec.id;
                    break;
                }
        // Without a show window the dialog is not added to the GUI list; a later Show tries again.
        if (!m_shown && xShowWindowExists())
        {
            xGuiAdd(this);
            m_shown = true;
        }
    }
    void Hide()
    {
        if (m_shown)
        {
            xGuiRemove(this);
            m_shown = false;
        }
    }
    // m_ticking ensures Tick is registered with the poll loop only once.
    void StartTimers()
    {
        if (!m_ticking)
        {
            xPollAddTick(&xDialogImpl::Tick, this);
            m_ticking = true;
        }
    }
    void StopTimers()
    {
        if (m_ticking)
        {
            xPollRemoveTick(&xDialogImpl::Tick, this);
            m_ticking = false;
        }
    }
    // Called from the poll loop. It fires each timer that is due, then asks the loop to wake again
    // at every remaining due time.
    static void Tick(void* context)
    {
        auto* self = static_cast<xDialogImpl*>(context);
        uint32_t now = xTickCount();
        // A timer callback may set or kill timers, or delete the dialog: copy, and look each up again.
        std::shared_ptr<bool> alive = self->m_alive;
        std::vector<Timer> timers = self->m_timers;
        for (const Timer& t : timers)
        {
            if (!*alive || !self->m_open)
                return;
            Timer* live = self->FindTimer(t.id);
            if (!live || !xTimeHasCome(live->due, now + 1))
                continue;
            // The next firing keeps to the timer's own grid; periods missed while the loop was busy fire
            // no more than once.
            live->due += ((now - live->due) / live->period + 1) * live->period;
            self->m_owner->OnTimer(t.id);
        }
        // Reads the live list rather than the copy, because the callbacks may have changed it.
        if (*alive && self->m_open)
            for (const Timer& t : self->m_timers)
                xPollWakeBy(t.due);
    }

    Timer* FindTimer(int id)
    {
        for (Timer& t : m_timers)
            if (t.id == id)
                return &t;
        return nullptr;
    }

    void Draw() override
    {
        // Dialogs open centred on the show, whatever its client size, and always hold their whole content.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Appearing,
                                ImVec2(0.5f, 0.5f));
        // The size is set every frame, so the window follows controls being shown or hidden and
        // what the last frame measured.
        ImGui::SetNextWindowSize(FittingSize(display), ImGuiCond_Always);
        // The window number keeps two dialogs with the same title apart as ImGui windows.
        std::string id = m_title + "##dlg" + std::to_string(m_window);
        bool open = true;
        ImGui::Begin(id.c_str(), &open,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoResize);
        // Under a box or a nested dialog the dialog shows but takes no input, as an owner window does.
        bool top = xGuiIsTop(this);
        if (!top)
            ImGui::BeginDisabled();
        // Tab and Shift+Tab go through every control in table order (the library's own tabbing knows only
        // text fields, so it is switched off here).
        if (top && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab)))
            MoveFocus(ImGui::GetIO().KeyShift);
        // Every control is drawn without a tab stop, so MoveFocus alone decides the order.
        ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
        int pressed = 0;
        for (Control& c : m_controls)
        {
            if (!c.shown)
                continue;
            // Spec coordinates are relative to the window, shifted down by cTitleBar.
            ImGui::SetCursorPos(
                ImVec2(static_cast<float>(c.spec.x), static_cast<float>(c.spec.y) + cTitleBar));
            ImGui::PushID(c.spec.id);
            if (!c.enabled)
                ImGui::BeginDisabled();
            // A request is acted on only while the dialog is on top; otherwise it waits for a
            // later frame.
            bool wantFocus = m_focusRequest == c.spec.id && top;
            bool textual = c.spec.kind == eCtlEdit || c.spec.kind == eCtlPassword || c.spec.kind == eCtlCombo;
            // Text inputs must be focused before they are submitted. Other kinds are focused
            // after, once their ID is known.
            if (wantFocus && textual)
                ImGui::SetKeyboardFocusHere();
            // Computed before BeginCombo with the same empty label, so it equals the combo's ID
            // even while the popup is open.
            ImGuiID mainId = c.spec.kind == eCtlList ? ImGui::GetID("") : 0;
            switch (c.spec.kind)
            {
            case eCtlText:
            case eCtlGroup:
                // The wrap position is in window coordinates, at the control's right edge.
                ImGui::PushTextWrapPos(static_cast<float>(c.spec.x + c.spec.width));
                ImGui::TextUnformatted(c.text.c_str());
                ImGui::PopTextWrapPos();
                break;
            case eCtlEdit:
            case eCtlPassword:
                ImGui::SetNextItemWidth(static_cast<float>(c.spec.width));
                ImGui::InputText("", c.edit.data(), c.edit.size(),
                                 c.spec.kind == eCtlPassword ? ImGuiInputTextFlags_Password : 0);
                mainId = ImGui::GetItemID();
                break;
            case eCtlButton:
            case eCtlDefButton:
                if (ImGui::Button(c.text.c_str(), ImVec2(static_cast<float>(c.spec.width), 0)))
                    pressed = c.spec.id;
                mainId = ImGui::GetItemID();
                // Enter presses the default button only when it is enabled and the dialog is on
                // top. A click and Enter in the same frame still record one press.
                if (c.spec.kind == eCtlDefButton && c.enabled && top && EnterPressed())
                    pressed = c.spec.id;
                break;
            case eCtlCheck:
                if (ImGui::Checkbox(c.text.c_str(), &c.checked))
                    pressed = c.spec.id;
                mainId = ImGui::GetItemID();
                break;
            case eCtlProgress: {
                // Position 30 with range 120 fills a quarter. A range of 0 or less draws an empty
                // bar.
                float f = c.range > 0 ? static_cast<float>(c.position) / static_cast<float>(c.range) : 0.0f;
                ImGui::ProgressBar(f, ImVec2(static_cast<float>(c.spec.width), 0), "");
                break;
            }
            case eCtlList: {
                ImGui::SetNextItemWidth(static_cast<float>(c.spec.width));
                // A selection outside the items shows an empty preview.
                const char* preview = c.selection >= 0 && c.selection < static_cast<int>(c.items.size())
                                          ? c.items[static_cast<size_t>(c.selection)].c_str()
                                          : "";
                bool opened = ImGui::BeginCombo("", preview);
                // A list takes focus through its combo ID whether or not its popup opened.
                if (wantFocus)
                    FocusItem(mainId);
                if (opened)
                {
                    for (size_t i = 0; i < c.items.size(); ++i)
                        if (ImGui::Selectable(c.items[i].c_str(), static_cast<int>(i) == c.selection))
                        {
                            c.selection = static_cast<int>(i);
                            pressed = c.spec.id;
                        }
                    ImGui::EndCombo();
                }
                break;
            }
            case eCtlCombo: {
                // The text part is one frame height narrower, so together with the arrow button
                // beside it the control keeps its set width.
                ImGui::SetNextItemWidth(static_cast<float>(c.spec.width) - ImGui::GetFrameHeight());
                if (ImGui::InputText("", c.edit.data(), c.edit.size()))
                {
                    // Typing clears the selection, because the text no longer matches a chosen
                    // item. Each edit is reported as a command.
                    c.selection = -1;
                    pressed = c.spec.id;
                }
                mainId = ImGui::GetItemID();
                ImGui::SameLine(0, 0);
                // NoPreview draws only the arrow. Picking an item copies its text into the edit
                // buffer through SelectItem.
                if (ImGui::BeginCombo("##items", nullptr, ImGuiComboFlags_NoPreview))
                {
                    for (size_t i = 0; i < c.items.size(); ++i)
                        if (ImGui::Selectable(c.items[i].c_str(), static_cast<int>(i) == c.selection))
                        {
                            SelectItem(c, static_cast<int>(i));
                            pressed = c.spec.id;
                        }
                    ImGui::EndCombo();
                }
                break;
            }
            case eCtlRadio:
                if (ImGui::RadioButton(c.text.c_str(), c.checked))
                {
                    // Clicking only reports the press; CheckRadio updates the whole group's
                    // checked state.
                    CheckRadio(c.spec.id);
                    pressed = c.spec.id;
                }
                mainId = ImGui::GetItemID();
                break;
            case eCtlPicture: {
                // The show's emblem: a gold ring on a deep blue card with a spark of colour.
                ImDrawList* draw = ImGui::GetWindowDrawList();
                // Drawn straight onto the draw list. The Dummy below reserves the box, so the
                // layout and content size include it.
                ImVec2 p = ImGui::GetCursorScreenPos();
                ImVec2 q(p.x + static_cast<float>(c.spec.width), p.y + static_cast<float>(c.spec.height));
                draw->AddRectFilled(p, q, IM_COL32(24, 28, 96, 255), 6.0f);
                ImVec2 centre((p.x + q.x) / 2, (p.y + q.y) / 2);
                float r = static_cast<float>(std::min(c.spec.width, c.spec.height)) * 0.32f;
                draw->AddCircle(centre, r, IM_COL32(240, 196, 40, 255), 32, 5.0f);
                draw->AddCircleFilled(ImVec2(centre.x + r * 0.7f, centre.y + r * 0.7f), r * 0.25f,
                                      IM_COL32(220, 60, 120, 255));
                ImGui::Dummy(ImVec2(static_cast<float>(c.spec.width), static_cast<float>(c.spec.height)));
                break;
            }
            }
            if (wantFocus)
            {
                // Focus is taken on the first frame that serves the request, and the request is
                // then cleared.
                if (!textual && c.spec.kind != eCtlList && mainId)
                    FocusItem(mainId);
                m_focusRequest = 0;
                m_focus = c.spec.id;
            }
            else if (top && mainId && GImGui->NavId == mainId && !m_focusRequest)
                m_focus = c.spec.id;
            if (!c.enabled)
                ImGui::EndDisabled();
            ImGui::PopID();
        }
        // Escape counts as Cancel only when nothing else was pressed this frame.
        if (!pressed && top && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
            CancelEnabled())
            pressed = xIDCANCEL;
        ImGui::PopItemFlag();
        if (!top)
            ImGui::EndDisabled();
        // What the controls took this frame (a text may wrap to more lines than its box), for the next.
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        // Measured before End, while this window is still the current one.
        m_contentNeed = ImVec2(window->DC.CursorMaxPos.x - window->Pos.x + ImGui::GetStyle().WindowPadding.x,
                               window->DC.CursorMaxPos.y - window->Pos.y + ImGui::GetStyle().WindowPadding.y);
        ImGui::End();
        // Handlers are queued rather than called here, because they may change the controls or
        // delete the dialog mid-frame.
        if (pressed)
            m_pending.push_back({false, pressed});
        // A covered dialog ignores its own title bar's close button.
        if (!open && top)
            m_pending.push_back({true, 0});
    }

    // The designed size, grown to hold every control's box and what the content took in the last frame,
    // within the show.
    ImVec2 FittingSize(const ImVec2& display) const
    {
        // A 300-wide design with a control at x 250 and width 80, plus padding 8, gives 338. A
        // display 320 wide then caps the width at 320.
        const ImVec2 padding = ImGui::GetStyle().WindowPadding;
        float width = static_cast<float>(m_width), height = static_cast<float>(m_height);
        for (const Control& c : m_controls)
        {
            if (!c.shown)
                continue;
            width = std::max(width, static_cast<float>(c.spec.x + c.spec.width) + padding.x);
            height = std::max(height, static_cast<float>(c.spec.y + c.spec.height) + cTitleBar + padding.y);
        }
        width = std::max(width, m_contentNeed.x);
        height = std::max(height, m_contentNeed.y);
        return ImVec2(std::min(width, display.x), std::min(height, display.y));
    }

    // Entries run in click order. The queue is swapped out first, so entries a handler adds wait
    // for the next frame.
    void AfterFrame() override
    {
        if (m_pending.empty())
            return;
        // A handler may delete the dialog: the shared flag outlives it.
        std::shared_ptr<bool> alive = m_alive;
        std::vector<Pending> pending;
        pending.swap(m_pending);
        for (const Pending& p : pending)
        {
            // If an earlier handler deleted, closed or ended the dialog, the remaining entries are
            // dropped.
            if (!*alive || !m_open || m_ended)
                return;
            if (p.close)
                m_owner->OnClose();
            else
                m_owner->OnCommand(p.id);
        }
    }

    // Keyboard focus on a control that is not a text field: the navigation cursor, no text input active.
    static void FocusItem(ImGuiID id)
    {
        // Clearing the active ID ends any text editing, so focus actually leaves the input.
        ImGui::ClearActiveID();
        ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
        // Turns the navigation highlight on, so the focused item is visible.
        GImGui->NavDisableHighlight = false;
    }

    static bool CanFocus(const Control& c)
    {
        // Text, group, progress and picture controls are never reached by Tab.
        return c.shown && c.enabled &&
               (IsField(c) || c.spec.kind == eCtlButton || c.spec.kind == eCtlDefButton);
    }

    // The next (or previous) control that takes the focus, in table order, wrapping around.
    void MoveFocus(bool back)
    {
        int n = static_cast<int>(m_controls.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (m_controls[static_cast<size_t>(i)].spec.id == m_focus)
                at = i;
        for (int step = 1; step <= n; ++step)
        {
            // With 5 controls and focus at index 4, going forward gives (4 + 1 + 10) % 5 = 0,
            // wrapping to the first. With no focus, forward starts from -1 and reaches 0, while
            // backward starts from 0 and reaches 4. Adding 2n keeps the sum non-negative.
            int i = ((at < 0 ? (back ? 0 : -1) : at) + (back ? -step : step) + 2 * n) % n;
            if (CanFocus(m_controls[static_cast<size_t>(i)]))
            {
                // If no control can take focus, focus is left unchanged.
                m_focusRequest = m_focus = m_controls[static_cast<size_t>(i)].spec.id;
                xShowInvalidate();
                return;
            }
        }
    }

    void SelectItem(Control& c, int index)
    {
        // Any index out of range, -1 included, clears the selection.
        c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
        if (c.spec.kind == eCtlCombo && c.selection >= 0)
        {
            // The item's text is cut to the buffer, and termination is forced.
            std::strncpy(c.edit.data(), c.items[static_cast<size_t>(index)].c_str(), c.edit.size() - 1);
            c.edit.back() = '\0';
        }
        xShowInvalidate();
    }

    // Checks the radio button and clears the others of its group (its neighbours in the table).
    void CheckRadio(int id)
    {
        // A group is the unbroken run of radio controls around id in the table; any other kind
        // ends it.
        size_t at = 0;
        while (at < m_controls.size() && m_controls[at].spec.id != id)
            ++at;
        // An unknown id, or one that is not a radio button, changes nothing.
        if (at == m_controls.size() || m_controls[at].spec.kind != eCtlRadio)
            return;
        size_t first = at, last = at;
        while (first > 0 && m_controls[first - 1].spec.kind == eCtlRadio)
            --first;
        while (last + 1 < m_controls.size() && m_controls[last + 1].spec.kind == eCtlRadio)
            ++last;
        for (size_t i = first; i <= last; ++i)
            m_controls[i].checked = i == at;
        xShowInvalidate();
    }

    static bool EnterPressed()
    {
        return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
               ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    }

    // Escape acts as the Cancel button, which a disabled or hidden Cancel button does not allow.
    bool CancelEnabled()
    {
        Control* cancel = Find(xIDCANCEL);
        // With no Cancel control at all, Escape always cancels.
        return !cancel || (cancel->enabled && cancel->shown);
    }

    // The end of a modal run, however it ends.
    void Close()
    {
        // Clearing the queue stops clicks from the last frame running after the run has ended.
        StopTimers();
        Hide();
        m_pending.clear();
        m_open = false;
        m_modal = false;
        m_ended = true;
    }

    // Used for a non-interactive run. It sends the first enabled default button's command, or OK
    // when there is none.
    void PressDefault()
    {
        for (Control& c : m_controls)
            if (c.spec.kind == eCtlDefButton && c.enabled)
            {
                m_owner->OnCommand(c.spec.id);
                return;
            }
        m_owner->OnCommand(xIDOK);
    }

    // Control positions are given below the title bar.
    static constexpr float cTitleBar = 20.0f;

    xDialog* m_owner;
    std::string m_title;
    int m_width, m_height;
    // Stays zero until the first frame has drawn.
    ImVec2 m_contentNeed{0, 0};
    xWindow m_window;
    std::vector<Control> m_controls;
    std::vector<Timer> m_timers;
    std::vector<Pending> m_pending;
    // Shared, so a copy held by Tick or AfterFrame still reads false after the destructor has run.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Whether the dialog is in the GUI list. m_visible is what SetVisible asked for.
    bool m_shown = false;
    bool m_visible = true;
    xDialog::Registration m_registration = xDialog::eAsModelessDialog;
    // The control that has focus. m_focusRequest is a request that Draw has not yet applied; 0
    // means none.
    int m_focus = 0;
    int m_focusRequest = 0;
    bool m_ticking = false;
    // True from the start of DoModal or CreateModeless until the dialog is closed or destroyed.
    bool m_open = false;
    bool m_modal = false;
    // Tells the modal loop to stop and stops AfterFrame from running further handlers.
    bool m_ended = false;
    // Set by EndDialog and returned by DoModal.
    int m_result = 0;
};

xDialog::xDialog(const char* title, int width, int height, const xControlSpec* controls, int count)
    : m_impl(new xDialogImpl(this, title, width, height, controls, count))
{
}

xDialog::~xDialog()
{
    // Undoes a modeless registration while the owner still exists, before the implementation is
    // deleted.
    Destroy();
    delete m_impl;
}

int xDialog::DoModal()
{
    xDialogImpl& d = *m_impl;
    d.m_open = true;
    d.m_modal = true;
    d.m_ended = false;
    xTrace("Dialog \"%s\" opened.", d.m_title.c_str());
    try
    {
        // When OnInit fails, the dialog never shows, and DoModal returns whatever m_result already
        // holds.
        if (!OnInit())
            d.m_ended = true;
        // The script acts first. If the dialog is still running, the default button is pressed. If
        // even that does not end it, the dialog shows and the loop runs as usual.
        if (xIsNonInteractive() && !d.m_ended)
        {
            if (sScript)
                sScript(this, sScriptContext);
            if (!d.m_ended)
                d.PressDefault();
        }
        if (!d.m_ended)
        {
            d.Show();
            d.StartTimers();
        }
        while (!d.m_ended)
        {
            // Each pass collects messages, delivers them, renders (which runs the queued
            // handlers), then waits in the poll loop.
            xPumpCollect();
            xMessage m;
            while (xPumpTake(&m, false))
            {
                if (m.message == xWM_QUIT)
                {
                    // The quit message is put back so the caller's loop still receives it. The
                    // dialog gets OnClose first and is cancelled if that did not end it.
                    xPumpInject(m);
                    OnClose();
                    if (!d.m_ended)
                        EndDialog(xIDCANCEL);
                    // Any messages not yet taken stay queued for the caller.
                    break;
                }
                xPumpDeliver(m);
            }
            // Commands clicked in a frame run after it, inside this call.
            xShowRenderIfDue();
            if (!d.m_ended)
                xPollRun(10);
        }
    }
    catch (...)
    {
        // A code raised by a handler ends the dialog and travels on to the caller's protected region.
        d.Close();
        xTrace("Dialog \"%s\" closed by a raised code.", d.m_title.c_str());
        throw;
    }
    d.Close();
    xTrace("Dialog \"%s\" closed with %d.", d.m_title.c_str(), d.m_result);
    return d.m_result;
}

bool xDialog::CreateModeless(Registration registration)
{
    m_impl->m_registration = registration;
    m_impl->m_open = true;
    m_impl->m_modal = false;
    m_impl->m_ended = false;
    // When OnInit fails, the dialog is left closed, unregistered and not shown.
    if (!OnInit())
    {
        m_impl->m_open = false;
        return false;
    }
    if (registration == eAsModelessDialog)
        AddModelessDialog(m_impl->m_window);
    else if (registration == eAsPropertySheet)
        AddModelessPropertySheet(m_impl->m_window);
    m_impl->Show();
    m_impl->StartTimers();
    return true;
}

void xDialog::Destroy()
{
    // Returns at once for a dialog that is not open, so a later call does nothing.
    if (!m_impl->m_open)
        return;
    m_impl->StopTimers();
    m_impl->Hide();
    m_impl->m_pending.clear();
    // Only a modeless dialog was registered, under the kind chosen in CreateModeless.
    if (!m_impl->m_modal && m_impl->m_registration == eAsModelessDialog)
        RemoveModelessDialog(m_impl->m_window);
    else if (!m_impl->m_modal && m_impl->m_registration == eAsPropertySheet)
        RemoveModelessPropertySheet(m_impl->m_window);
    m_impl->m_open = false;
    m_impl->m_ended = true;
}

bool xDialog::IsOpen() const { return m_impl->m_open; }

void xDialog::EndDialog(int result)
{
    m_impl->m_result = result;
    m_impl->m_ended = true;
    // A modal dialog only sets the flag, and DoModal's loop closes it. A modeless one is torn down
    // at once.
    if (!m_impl->m_modal)
        Destroy();
}

xWindow xDialog::Window() const { return m_impl->m_window; }
void xDialog::SetTitle(const char* title)
{
    m_impl->m_title = title ? title : "";
    xShowInvalidate();
}

void xDialog::SetItemText(int id, const char* text)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        // Repaints only when the text actually changes. The edit buffer is overwritten either way
        // and cut to its capacity.
        if (c->text != (text ? text : ""))
            xShowInvalidate();
        c->text = text ? text : "";
        std::strncpy(c->edit.data(), c->text.c_str(), c->edit.size() - 1);
        c->edit.back() = '\0';
    }
}

size_t xDialog::GetItemText(int id, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c)
        return 0;
    // Text fields return what was typed; other kinds return their label text.
    const char* src = (c->spec.kind == eCtlEdit || c->spec.kind == eCtlPassword || c->spec.kind == eCtlCombo)
                          ? c->edit.data()
                          : c->text.c_str();
    size_t len = std::strlen(src);
    // With size 5 and the text "hello!", this copies "hell" and returns 4.
    if (len > size - 1)
        len = size - 1;
    std::memcpy(buffer, src, len);
    buffer[len] = '\0';
    return len;
}

void xDialog::SetCheck(int id, bool checked)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        c->checked = checked;
        xShowInvalidate();
    }
}

bool xDialog::GetCheck(int id) const
{
    xDialogImpl::Control* c = m_impl->Find(id);
    return c && c->checked;
}

void xDialog::EnableItem(int id, bool enabled)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        c->enabled = enabled;
        xShowInvalidate();
    }
}

void xDialog::ShowItem(int id, bool shown)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        c->shown = shown;
        xShowInvalidate();
    }
}

void xDialog::SetProgress(int id, int position, int range)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        c->range = range;
        // Clamped to 0 through range: position 130 with range 100 stores 100.
        c->position = position < 0 ? 0 : position > range ? range : position;
        xShowInvalidate();
    }
}

bool xDialog::SetTimer(int id, uint32_t milliseconds)
{
    // Setting an existing id again replaces it, with a new period and due time.
    KillTimer(id);
    // A zero period would make Tick divide by zero.
    if (milliseconds == 0)
        milliseconds = 1;
    // The first firing is one period from now. A dialog that is not open yet starts ticking when
    // DoModal or CreateModeless opens it.
    m_impl->m_timers.push_back({id, milliseconds, xTickCount() + milliseconds});
    if (m_impl->m_open)
        m_impl->StartTimers();
    return true;
}

void xDialog::KillTimer(int id)
{
    auto& timers = m_impl->m_timers;
    // SetTimer removes an id before adding it, so there is at most one match.
    for (size_t i = 0; i < timers.size(); ++i)
        if (timers[i].id == id)
        {
            timers.erase(timers.begin() + static_cast<long>(i));
            return;
        }
}

// Acts like a user click. A disabled control ignores it, while an unknown id still reaches
// OnCommand.
void xDialog::Press(int id)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        if (!c->enabled)
            return;
        if (c->spec.kind == eCtlCheck)
            c->checked = !c->checked;
        if (c->spec.kind == eCtlRadio)
            m_impl->CheckRadio(id);
    }
    OnCommand(id);
}

void xDialog::SetItems(int id, const char* const* items, int count)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
    {
        c->items.clear();
        for (int i = 0; i < count; ++i)
            c->items.emplace_back(items[i] ? items[i] : "");
        // New items clear the selection.
        c->selection = -1;
        xShowInvalidate();
    }
}

int xDialog::AddItem(int id, const char* text, int position)
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c)
        return -1;
    int count = static_cast<int>(c->items.size());
    // With 3 items, position 7 appends at 3. A selection at or after the insert point shifts by
    // one, so it keeps naming the same item.
    if (position < 0 || position > count)
        position = count;
    c->items.insert(c->items.begin() + position, text ? text : "");
    if (c->selection >= position)
        ++c->selection;
    xShowInvalidate();
    return position;
}

void xDialog::RemoveItem(int id, int index)
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    c->items.erase(c->items.begin() + index);
    // Removing the selected item clears the selection; items after it shift down by one.
    if (c->selection == index)
        c->selection = -1;
    else if (c->selection > index)
        --c->selection;
    xShowInvalidate();
}

void xDialog::SetItemAt(int id, int index, const char* text)
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (c && index >= 0 && index < static_cast<int>(c->items.size()))
    {
        // The selection is kept, and a combo's edit text is not updated.
        c->items[static_cast<size_t>(index)] = text ? text : "";
        xShowInvalidate();
    }
}

int xDialog::GetItemCount(int id) const
{
    xDialogImpl::Control* c = m_impl->Find(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

const char* xDialog::GetItemAt(int id, int index) const
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return "";
    // The pointer stays valid only until the items change.
    return c->items[static_cast<size_t>(index)].c_str();
}

int xDialog::GetSelection(int id) const
{
    xDialogImpl::Control* c = m_impl->Find(id);
    return c ? c->selection : -1;
}

void xDialog::SetSelection(int id, int index)
{
    if (xDialogImpl::Control* c = m_impl->Find(id))
        m_impl->SelectItem(*c, index);
}

void xDialog::Choose(int id, int index)
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c || !c->enabled)
        return;
    // Selects as a user would, then reports the command. A disabled control ignores it.
    m_impl->SelectItem(*c, index);
    OnCommand(id);
}

void xDialog::Type(int id, const char* text)
{
    xDialogImpl::Control* c = m_impl->Find(id);
    if (!c || !c->enabled)
        return;
    // Replaces the whole text, cut to the buffer's capacity.
    std::strncpy(c->edit.data(), text ? text : "", c->edit.size() - 1);
    c->edit.back() = '\0';
    if (c->spec.kind == eCtlCombo)
        c->selection = -1;
    xShowInvalidate();
    OnCommand(id);
}

void xDialog::SetFocus(int id)
{
    m_impl->m_focus = id;
    // Draw applies the request on the next frame in which the dialog is on top.
    m_impl->m_focusRequest = id;
    xShowInvalidate();
}

int xDialog::GetFocus() const { return m_impl->m_focus; }

void xDialog::SetVisible(bool visible)
{
    // A hidden dialog stays open, but IsVisible reports false.
    m_impl->m_visible = visible;
    if (!visible)
        m_impl->Hide();
    else if (m_impl->m_open)
        m_impl->Show();
}

bool xDialog::IsVisible() const { return m_impl->m_open && m_impl->m_visible; }

void xDialog::OnCommand(int id)
{
    // The default handler ends the dialog on OK or Cancel, with that id as the result; other ids
    // do nothing.
    if (id == xIDOK || id == xIDCANCEL)
        EndDialog(id);
}
