// quorweb's account programs.
#include "AccountService.h"
#include "FormFields.h"
#include <algorithm>
#include <cctype>
#include <random>

namespace
{
// The words of our own list; the operator adds more with --words.
const char* const cDefaultWords[] = {"darn", "drat", "heck", "blast", "crud", "scum", "sleaze"};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The client's field rules: 32-126, no '"'; names also without '\'.
bool Printable(const std::string& text, size_t minimum, size_t maximum)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 || c == '"')
            return false;
    return true;
}

bool ValidName(const std::string& name)
{
    return Printable(name, 3, 12) && name.find('\\') == std::string::npos && name.front() != ' ' &&
           name.back() != ' ';
}

bool ValidEmail(const std::string& email)
{
    size_t at = email.find('@');
    return Printable(email, 5, 60) && email.find(' ') == std::string::npos && at != std::string::npos &&
           at > 0 && at + 1 < email.size();
}
} // namespace

AccountService::AccountService(AccountStore& store) : m_store(store)
{
    for (const char* word : cDefaultWords)
        m_words.emplace_back(word);
    std::random_device random;
    m_decoyHash = AccountStore::Hash(std::to_string(random()) + std::to_string(random()));
    m_nextSession = random() % 1000000 + 1;
}

void AccountService::AddWords(const std::vector<std::string>& words)
{
    for (const std::string& w : words)
        if (!w.empty())
            m_words.push_back(Lower(w));
}

bool AccountService::OnWordList(const std::string& name) const
{
    std::string lower = Lower(name);
    return std::any_of(m_words.begin(), m_words.end(),
                       [&](const std::string& w) { return lower.find(w) != std::string::npos; });
}

std::string AccountService::Answer(int result, int detail)
{
    std::string text = "Result=" + std::to_string(result);
    if (detail >= 0)
        text += "&Detail=" + std::to_string(detail);
    return text;
}

int AccountService::Check(const std::string& name, const std::string& password, int& index) const
{
    index = m_store.Find(name);
    const std::string& hash = index >= 0 ? m_store.At(index).hash : m_decoyHash;
    bool matches = AccountStore::Verify(password, hash);
    if (index < 0)
        return 5;
    return matches ? 0 : 6;
}

int AccountService::NameProblem(const std::string& name, int& detail) const
{
    if (!ValidName(name))
    {
        detail = 1;
        return 14;
    }
    return OnWordList(name) ? 8 : 0;
}

std::string AccountService::Validate(const FormFields& form, int& result)
{
    if (!form.Has("Name") || !form.Has("Password"))
        return Answer(result = 13, form.Has("Name") ? 2 : 1);
    int index = -1;
    result = Check(form.Get("Name"), form.Get("Password"), index);
    if (result != 0)
        return Answer(result);
    const Account& account = m_store.At(index);
    if (OnWordList(account.name))
        return Answer(result = 8);
    uint32_t session = m_nextSession++;
    return "Result=0&PlayerNameOriginal=" + FormFields::Escape(account.name) +
           "&PlayerId=" + std::to_string(account.playerId) + "&SessionId=" + std::to_string(session);
}

std::string AccountService::Register(const FormFields& form, int& result)
{
    const char* required[] = {"Name", "Password", "Email"};
    for (int i = 0; i < 3; ++i)
        if (!form.Has(required[i]))
            return Answer(result = 13, i + 1);
    std::string name = form.Get("Name");
    std::string password = form.Get("Password");
    std::string email = form.Get("Email");
    int detail = -1;
    if (!Printable(password, 3, 12))
        return Answer(result = 14, 2);
    if (!ValidEmail(email))
        return Answer(result = 14, 3);
    int index = m_store.Find(name);
    if (index >= 0)
    {
        const Account& account = m_store.At(index);
        if (AccountStore::Verify(password, account.hash))
            return Answer(result = 1);
        return Answer(result = AccountStore::SameName(account.email, email) ? 6 : 4);
    }
    if ((result = NameProblem(name, detail)) != 0)
        return Answer(result, detail);
    Account account;
    account.playerId = m_store.NextPlayerId();
    account.name = name;
    account.email = email;
    account.hash = AccountStore::Hash(password);
    std::string error;
    if (account.hash.empty() || !m_store.Add(account, error))
        return Answer(result = 9, 0);
    return Answer(result = 0);
}

std::string AccountService::Change(const FormFields& form, int& result)
{
    if (!form.Has("NameOriginal") || !form.Has("PasswordOriginal"))
        return Answer(result = 13, form.Has("NameOriginal") ? 23 : 22);
    int index = -1;
    result = Check(form.Get("NameOriginal"), form.Get("PasswordOriginal"), index);
    if (result != 0)
        return Answer(result);
    Account account = m_store.At(index);
    if (form.Has("Name"))
    {
        std::string name = form.Get("Name");
        int detail = -1;
        int other = m_store.Find(name);
        if (other >= 0 && other != index)
            return Answer(result = 4);
        if ((result = NameProblem(name, detail)) != 0)
            return Answer(result, detail);
        account.name = name;
    }
    else if (form.Has("Email"))
    {
        if (!ValidEmail(form.Get("Email")))
            return Answer(result = 14, 3);
        account.email = form.Get("Email");
    }
    else
        return Answer(result = 13, 1);
    std::string error;
    if (!m_store.Replace(index, account, error))
        return Answer(result = 9, 0);
    return Answer(result = 0);
}
