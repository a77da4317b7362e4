// The two-page "Jovium Membership Profile" wizard: required information on page 1 (checked when leaving
// it; a failed check keeps the page with the focus on the field), optional information on page 2, Back,
// Next, Finish and Cancel. It reads and fills the logon module's registration record.
#pragma once
#include "XPlat/X/xDialog.h"
#include <string>

class LogonModule;
struct RegistrationRecord;

class MembershipWizard : public xDialog
{
public:
    explicit MembershipWizard(LogonModule& module);
    // Shows page (1 or 2) with the focus on control.
    void ShowPage(int page, int control);
    int Page() const { return m_page; }

protected:
    bool OnInit() override;
    void OnCommand(int id) override;
    void OnClose() override;

private:
    void FillPage1(const RegistrationRecord& r);
    void FillPage2(const RegistrationRecord& r);
    // Checks page 1 in order; false after the first failure's box, with the focus on that field.
    bool CheckPage1();
    void StorePage1(RegistrationRecord& r);
    void StorePage2(RegistrationRecord& r);
    std::string Text(int id) const;

    LogonModule& m_module;
    int m_page = 1;
};
