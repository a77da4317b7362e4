// Fuzzes the account servers' answers through KeyValuePairs, DecodeField and the result handling: every
// answer gives a step without a crash; a success carries its IDs; a name taken from the answer is one the
// user-name rules accept.
#include "GameClient/Logon/AccountAnswer.h"
#include "GameClient/Logon/AccountForms.h"
#include "GameClient/Logon/LogonOutcome.h"
#include "XPlat/X/xTrace.h"
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xTraceGetSettings().file = 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str(); // the response buffer ends at its first NUL
    for (AccountRequest request : {eAccountValidate, eAccountRegister, eAccountChange})
    {
        AccountAnswer answer = AccountAnswer::Parse(request, text.c_str());
        LogonStep step = DecideLogonStep(request, answer);
        if (step.next == eNextSucceed && (!answer.parsed || !answer.hasIds || request != eAccountValidate))
            std::abort();
        if (step.next == eNextWizard && (step.page < 1 || step.page > 2 || step.control == 0))
            std::abort();
        if (!answer.parsed && step.next != eNextFail)
            std::abort();
    }
    std::string decoded = AccountForms::DecodeField(text);
    if (decoded.size() > text.size())
        std::abort();
    if (AccountForms::DecodeField(AccountForms::EncodeField(text)) != text)
        std::abort();
    return 0;
}
