// The membership wizard.
#include "GameClient/Logon/MembershipWizard.h"
#include "GameClient/Logon/AccountForms.h"
#include "GameClient/Logon/CountryList.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonModule.h"
#include "XPlat/X/xGripe.h"
#include <string>
#include <vector>

namespace
{
// Two-page registration dialog built from one control table: page 1 holds the required fields,
// page 2 the optional profile lists, with the buttons shared at the end. OnInit fills the lists
// and copies the module's RegistrationRecord into the controls, and ShowPage shows one half of the
// table at a time. Next validates page 1 through AccountForms before showing page 2; Finish on
// page 2 writes both pages back into the module's record and then calls OnWizardFinish, while
// Cancel and closing the window call OnWizardCancel. The wizard keeps a reference to the module,
// so the module must outlive it.
constexpr int L = cIdWizardLabel;
// Positions in this table matter: index 0 is the caption, 1 to 25 page 1, 26 to 43 page 2, and the
// last four the buttons; ShowPage depends on them. Next and Finish share one rectangle, and only
// one of them is shown per page.
const xControlSpec cControls[] = {
    {cIdWizardCaption, eCtlText, 12, 8, 480, 18, "", 0},
    // Page 1.
    {L + 0, eCtlText, 12, 40, 150, 18, "User Name:", 0},
    {cIdUserName, eCtlEdit, 170, 38, 160, 20, "", 12},
    {L + 1, eCtlText, 12, 66, 150, 18, "Password:", 0},
    {cIdPassword, eCtlPassword, 170, 64, 160, 20, "", 12},
    {L + 2, eCtlText, 12, 92, 150, 18, "Verify Password:", 0},
    {cIdVerifyPassword, eCtlPassword, 170, 90, 160, 20, "", 12},
    {L + 3, eCtlText, 12, 118, 150, 18, "Real Name:", 0},
    {cIdRealName, eCtlEdit, 170, 116, 300, 20, "", 60},
    {L + 4, eCtlText, 12, 144, 150, 18, "E-Mail Address:", 0},
    {cIdEmail, eCtlEdit, 170, 142, 300, 20, "", 60},
    {L + 5, eCtlText, 12, 170, 150, 18, "Address:", 0},
    {cIdAddress, eCtlEdit, 170, 168, 300, 20, "", 60},
    {L + 6, eCtlText, 12, 196, 150, 18, "City:", 0},
    {cIdCity, eCtlEdit, 170, 194, 200, 20, "", 40},
    {L + 7, eCtlText, 12, 222, 150, 18, "State:", 0},
    {cIdState, eCtlEdit, 170, 220, 120, 20, "", 20},
    {L + 8, eCtlText, 12, 248, 150, 18, "Postal Code:", 0},
    {cIdPostalCode, eCtlEdit, 170, 246, 100, 20, "", 10},
    {L + 9, eCtlText, 12, 274, 150, 18, "Country:", 0},
    {cIdCountry, eCtlList, 170, 272, 240, 20, "", 0},
    {L + 10, eCtlText, 12, 300, 150, 18, "Sex:", 0},
    {cIdSex, eCtlList, 170, 298, 120, 20, "", 0},
    {L + 11, eCtlText, 12, 326, 150, 18, "Age:", 0},
    {cIdAge, eCtlList, 170, 324, 120, 20, "", 0},
    {cIdNoNewsletter, eCtlCheck, 12, 354, 480, 20,
     "Check here if you do NOT wish to receive the Jovium newsletter.", 0},
    // Page 2.
    {L + 12, eCtlText, 12, 40, 150, 18, "Occupation:", 0},
    {cIdOccupation, eCtlList, 170, 38, 260, 20, "", 0},
    {L + 13, eCtlText, 12, 70, 150, 18, "Education:", 0},
    {cIdEducation, eCtlList, 170, 68, 200, 20, "", 0},
    {L + 14, eCtlText, 12, 100, 150, 18, "Household income:", 0},
    {cIdIncome, eCtlList, 170, 98, 200, 20, "", 0},
    {L + 15, eCtlText, 12, 130, 150, 18, "CPU:", 0},
    {cIdCpu, eCtlList, 170, 128, 200, 20, "", 0},
    {L + 16, eCtlText, 12, 160, 150, 18, "RAM:", 0},
    {cIdRam, eCtlList, 170, 158, 200, 20, "", 0},
    {L + 17, eCtlText, 12, 190, 150, 18, "Monitor:", 0},
    {cIdMonitor, eCtlList, 170, 188, 200, 20, "", 0},
    {L + 18, eCtlText, 12, 220, 150, 18, "Connection speed:", 0},
    {cIdConnection, eCtlList, 170, 218, 200, 20, "", 0},
    {L + 19, eCtlText, 12, 252, 150, 18, "I surf mostly from:", 0},
    {cIdHome, eCtlRadio, 170, 250, 80, 20, "Home", 0},
    {cIdWork, eCtlRadio, 250, 250, 80, 20, "Work", 0},
    {cIdSchool, eCtlRadio, 330, 250, 80, 20, "School", 0},
    // Buttons.
    {cIdWizardBack, eCtlButton, 120, 392, 84, 24, "< Back", 0},
    {cIdWizardNext, eCtlDefButton, 210, 392, 84, 24, "Next >", 0},
    {cIdWizardFinish, eCtlDefButton, 210, 392, 84, 24, "Finish", 0},
    {cIdWizardCancel, eCtlButton, 300, 392, 84, 24, "Cancel", 0},
};
constexpr int cCount = static_cast<int>(sizeof cControls / sizeof cControls[0]);
// Must be updated by hand when a control is added to or removed from page 1, or ShowPage will show
// controls on the wrong page.
constexpr int cFirstPage2 = 26; // index of the first control of page 2 in the table
// The buttons sit outside ShowPage's loop and are toggled one by one.
constexpr int cFirstButton = cCount - 4;

// Entry 0, "Select", stands for no choice in every list; Chosen also maps an empty selection to 0,
// and CheckPage1 rejects 0 for sex and age.
const char* const cSex[] = {"Select", "Male", "Female"};
const char* const cAge[] = {"Select",  "Under 18", "18 - 20", "21 - 24", "25 - 34",
                            "35 - 44", "45 - 54",  "55 - 64", "Over 64"};
const char* const cOccupation[] = {"Select",
                                   "Advertising",
                                   "Agriculture/Forresty/Fishing",
                                   "Banking",
                                   "Brokerage",
                                   "Communications (cable,phone)",
                                   "Computers: Hd/Sw manuf.",
                                   "Computers: Hd/Sw reseller",
                                   "Computers: Internet related",
                                   "Computers: Info. Technology",
                                   "Computers: Programmer/Analyst",
                                   "Computers: Training Consultant",
                                   "Construction",
                                   "Consultant",
                                   "Design/Architect",
                                   "Education",
                                   "Engineering",
                                   "Entertainment (radio,film,tv)",
                                   "Finance",
                                   "Healthcare",
                                   "Insurance",
                                   "Law (Attorney,Judge)",
                                   "Law enforcement",
                                   "Manufacturing",
                                   "Marketing",
                                   "Public Service/Government",
                                   "Public Utilities",
                                   "Printing/Publishing",
                                   "Real Estate",
                                   "Retail",
                                   "Student",
                                   "Transportation",
                                   "Wholesale",
                                   "Other"};
const char* const cEducation[] = {"Select",         "High school",     "2 year College",
                                  "4 year College", "Graduate degree", "Post Graduate"};
const char* const cIncome[] = {"Select",
                               "Under $20,000",
                               "$20,000 - $29,999",
                               "$30,000 - $39,999",
                               "$40,000 - $49,999",
                               "$50,000 - $59,999",
                               "$60,000 or over"};
const char* const cCpu[] = {"Select", "486", "Pentium", "Pentium Pro", "Pentium II", "Other"};
const char* const cRam[] = {"Select",       "8 Megs or less", "9 - 12 Megs",
                            "13 - 16 Megs", "17 - 32 Megs",   "More than 32 Megs"};
const char* const cMonitor[] = {"Select", "14 in. or smaller", "15 in.", "17 in. or larger", "Laptop"};
const char* const cSpeed[] = {"Select", "14,400", "28,800", "33,600", "High speed (ISDN etc.)", "Other"};

// N comes from the array type, so the item count cannot drift from the list.
template <size_t N> void Fill(xDialog& d, int id, const char* const (&items)[N])
{
    d.SetItems(id, items, static_cast<int>(N));
}

// A negative selection, meaning nothing is chosen, is reported as 0, the same as "Select".
int Chosen(const xDialog& d, int id)
{
    int s = d.GetSelection(id);
    return s < 0 ? 0 : s;
}

void Box(const std::string& text)
{
    xMessageBox(text.c_str(), "Registration", xMB_TASKMODAL | xMB_ICONERROR);
}
} // namespace

MembershipWizard::MembershipWizard(LogonModule& module)
    : xDialog("Jovium Membership Profile", 560, 456, cControls, cCount), m_module(module)
{
}

// The lists must be filled before FillPage1 and FillPage2 set selections by index. Countries are
// added in CountryAt order, so a list index matches the index CountryIndexOfCode returns and
// StorePage1 passes back to CountryAt.
bool MembershipWizard::OnInit()
{
    Fill(*this, cIdSex, cSex);
    Fill(*this, cIdAge, cAge);
    Fill(*this, cIdOccupation, cOccupation);
    Fill(*this, cIdEducation, cEducation);
    Fill(*this, cIdIncome, cIncome);
    Fill(*this, cIdCpu, cCpu);
    Fill(*this, cIdRam, cRam);
    Fill(*this, cIdMonitor, cMonitor);
    Fill(*this, cIdConnection, cSpeed);
    std::vector<const char*> countries;
    for (int i = 0; i < CountryCount(); ++i)
        countries.push_back(CountryAt(i).name);
    SetItems(cIdCountry, countries.data(), static_cast<int>(countries.size()));
    const RegistrationRecord& r = m_module.Registration();
    FillPage1(r);
    FillPage2(r);
    return true;
}

void MembershipWizard::FillPage1(const RegistrationRecord& r)
{
    SetItemText(cIdUserName, r.m_userName.c_str());
    SetItemText(cIdPassword, r.m_password.c_str());
    // Verify gets the same password so a stored record passes the match check unchanged.
    SetItemText(cIdVerifyPassword, r.m_password.c_str());
    SetItemText(cIdRealName, r.m_realName.c_str());
    SetItemText(cIdEmail, r.m_email.c_str());
    SetItemText(cIdAddress, r.m_address.c_str());
    SetItemText(cIdCity, r.m_city.c_str());
    SetItemText(cIdState, r.m_state.c_str());
    SetItemText(cIdPostalCode, r.m_postalCode.c_str());
    SetSelection(cIdCountry, CountryIndexOfCode(r.m_countryCode.c_str()));
    SetSelection(cIdSex, r.m_sexIndex);
    SetSelection(cIdAge, r.m_ageIndex);
    // Checked means no newsletter, the inverse of m_notices; StorePage1 converts back.
    SetCheck(cIdNoNewsletter, r.m_notices == 0);
}

void MembershipWizard::FillPage2(const RegistrationRecord& r)
{
    SetSelection(cIdOccupation, r.m_occupationIndex);
    SetSelection(cIdEducation, r.m_educationIndex);
    SetSelection(cIdIncome, r.m_incomeIndex);
    SetSelection(cIdCpu, r.m_cpuIndex);
    SetSelection(cIdRam, r.m_ramIndex);
    SetSelection(cIdMonitor, r.m_monitorIndex);
    SetSelection(cIdConnection, r.m_connectionIndex);
    const int radios[] = {cIdHome, cIdWork, cIdSchool};
    // An out-of-range place falls back to Home, and exactly one radio ends up checked.
    int place = r.m_surfPlaceIndex >= 0 && r.m_surfPlaceIndex <= 2 ? r.m_surfPlaceIndex : 0;
    for (int i = 0; i < 3; ++i)
        SetCheck(radios[i], i == place);
}

void MembershipWizard::ShowPage(int page, int control)
{
    // Any page other than 2 is treated as 1. The loop skips the caption at index 0; a control is
    // shown when its half of the table matches the page, e.g. index 30 on page 1 gives (false) ==
    // (true), so it is hidden. A zero control leaves focus where it is.
    m_page = page == 2 ? 2 : 1;
    for (int i = 1; i < cFirstButton; ++i)
        ShowItem(cControls[i].id, (i < cFirstPage2) == (m_page == 1));
    ShowItem(cIdWizardBack, m_page == 2);
    ShowItem(cIdWizardNext, m_page == 1);
    ShowItem(cIdWizardFinish, m_page == 2);
    SetItemText(cIdWizardCaption, m_page == 1 ? "Jovium Registration - Required information"
                                              : "Jovium Registration - Optional information");
    if (control)
        SetFocus(control);
}

std::string MembershipWizard::Text(int id) const
{
    // Text longer than the 128-byte buffer is cut to what GetItemText fits in it.
    char buffer[128];
    GetItemText(id, buffer, sizeof buffer);
    return buffer;
}

// Checks run in order (user name, password, verify, the match, the remaining text fields, then sex
// and age) and stop at the first failure with one box and focus on that field, so the player fixes
// one problem at a time.
bool MembershipWizard::CheckPage1()
{
    struct Field
    {
        int id;
        const FieldRule* rule;
    };
    const Field first[] = {{cIdUserName, &AccountForms::cUserName},
                           {cIdPassword, &AccountForms::cPassword},
                           {cIdVerifyPassword, &AccountForms::cVerifyPassword}};
    const Field rest[] = {
        {cIdRealName, &AccountForms::cRealName}, {cIdEmail, &AccountForms::cEmail},
        {cIdAddress, &AccountForms::cAddress},   {cIdCity, &AccountForms::cCity},
        {cIdState, &AccountForms::cState},       {cIdPostalCode, &AccountForms::cPostalCode}};
    auto check = [this](const Field& f) {
        std::string text = Text(f.id);
        std::string message = AccountForms::CheckField(text, *f.rule);
        // The text is written back even when the check fails, so any change CheckField made to it
        // shows in the control.
        SetItemText(f.id, text.c_str());
        // The e-mail form is tested only after the general rule passed, so at most one message
        // appears per field.
        if (message.empty() && f.id == cIdEmail && !AccountForms::EmailFormIsValid(text))
            message = AccountForms::cEmailFormMessage;
        if (message.empty())
            return true;
        Box(message);
        SetFocus(f.id);
        return false;
    };
    for (const Field& f : first)
        if (!check(f))
            return false;
    // On a mismatch both fields are cleared and focus goes to Password, so the player retypes them
    // together.
    if (Text(cIdPassword) != Text(cIdVerifyPassword))
    {
        Box("The Password and Verify Password fields do not match.\nPlease retype both fields and try "
            "again.");
        SetItemText(cIdPassword, "");
        SetItemText(cIdVerifyPassword, "");
        SetFocus(cIdPassword);
        return false;
    }
    for (const Field& f : rest)
        if (!check(f))
            return false;
    if (Chosen(*this, cIdSex) == 0)
    {
        Box("Sex is a required field.\nPlease choose an option from the list.");
        SetFocus(cIdSex);
        return false;
    }
    if (Chosen(*this, cIdAge) == 0)
    {
        Box("Age is a required field.\nPlease choose an option from the list.");
        SetFocus(cIdAge);
        return false;
    }
    return true;
}

// Copies the controls as they stand; nothing is validated here.
void MembershipWizard::StorePage1(RegistrationRecord& r)
{
    r.m_userName = Text(cIdUserName);
    r.m_password = Text(cIdPassword);
    r.m_realName = Text(cIdRealName);
    r.m_email = Text(cIdEmail);
    r.m_address = Text(cIdAddress);
    r.m_city = Text(cIdCity);
    r.m_state = Text(cIdState);
    r.m_postalCode = Text(cIdPostalCode);
    int country = GetSelection(cIdCountry);
    // With no country selected, "US" is stored.
    r.m_countryCode = country >= 0 ? CountryAt(country).code : "US";
    r.m_sexIndex = Chosen(*this, cIdSex);
    r.m_ageIndex = Chosen(*this, cIdAge);
    r.m_notices = GetCheck(cIdNoNewsletter) ? 0 : 1;
}

void MembershipWizard::StorePage2(RegistrationRecord& r)
{
    r.m_occupationIndex = Chosen(*this, cIdOccupation);
    r.m_educationIndex = Chosen(*this, cIdEducation);
    r.m_incomeIndex = Chosen(*this, cIdIncome);
    r.m_cpuIndex = Chosen(*this, cIdCpu);
    r.m_ramIndex = Chosen(*this, cIdRam);
    r.m_monitorIndex = Chosen(*this, cIdMonitor);
    r.m_connectionIndex = Chosen(*this, cIdConnection);
    // The first checked radio wins; with none checked, Home (0) is stored.
    r.m_surfPlaceIndex = GetCheck(cIdHome) ? 0 : GetCheck(cIdWork) ? 1 : GetCheck(cIdSchool) ? 2 : 0;
}

void MembershipWizard::OnCommand(int id)
{
    // Next acts only on page 1 and only after CheckPage1 passes; Back acts only on page 2; Finish
    // is ignored off page 2. Both stores write the module's record before OnWizardFinish so the
    // module reads the edited values.
    switch (id)
    {
    case cIdWizardNext:
        if (m_page == 1 && CheckPage1())
            ShowPage(2, cIdOccupation);
        return;
    case cIdWizardBack:
        if (m_page == 2)
            ShowPage(1, cIdUserName);
        return;
    case cIdWizardFinish:
        if (m_page != 2)
            return;
        StorePage1(m_module.EditRegistration());
        StorePage2(m_module.EditRegistration());
        m_module.OnWizardFinish();
        return;
    case cIdWizardCancel:
        m_module.OnWizardCancel();
        return;
    default:
        return;
    }
}

// Closing the window is handled as a cancel.
void MembershipWizard::OnClose() { m_module.OnWizardCancel(); }
