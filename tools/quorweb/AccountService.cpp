// quorweb's account programs.
#include "AccountService.h"
#include "FormFields.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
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
    // Both the length limits and the character range must hold. For example, a 13-character text
    // or one holding a tab or '"' fails.
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 || c == '"')
            return false;
    return true;
}

// A name needs 3 to 12 such characters, no backslash, and no blank at either end. "ab" and " abc"
// fail, while "a b" passes.
bool ValidName(const std::string& name)
{
    return Printable(name, 3, 12) && name.find('\\') == std::string::npos && name.front() != ' ' &&
           name.back() != ' ';
}

// The key a name is budgeted under: in lower case and at most 64 bytes (far past any name stored), so
// a flood of long names cannot make the budget large.
std::string NameKey(const std::string& name) { return Lower(name.substr(0, 64)); }

// The host's budget key: the name, and the player's address when the host gives one.
std::string HostKey(const std::string& nameKey, const std::string& player)
{
    return player.empty() ? nameKey : nameKey + " " + Lower(player.substr(0, 64));
}

// Uses the steady clock, so block times are not shifted when the wall clock is changed.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const char* const cOverBudget = "over the failure budget";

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
    // Check verifies unknown names against this random hash, so an unknown name costs the same
    // hashing as a known one.
    m_decoyHash = AccountStore::Hash(std::to_string(random()) + std::to_string(random()));
    // Session ids start at a random value from 1 to 1000000, and Validate counts up from there.
    m_nextSession = static_cast<uint32_t>(random() % 1000000 + 1);
}

void AccountService::AddWords(const std::vector<std::string>& words)
{
    // Empty words are skipped because an empty string is found in every name and would put every
    // name on the list. Lowering matches OnWordList's lowered name.
    for (const std::string& w : words)
        if (!w.empty())
            m_words.push_back(Lower(w));
}

// Matches any substring, whatever the case. For example, "Heckler" contains "heck" and is on the
// list.
bool AccountService::OnWordList(const std::string& name) const
{
    std::string lower = Lower(name);
    return std::any_of(m_words.begin(), m_words.end(),
                       [&](const std::string& w) { return lower.find(w) != std::string::npos; });
}

// A negative detail leaves Detail out. Answer(6) gives "Result=6", and Answer(13, 2) gives
// "Result=13&Detail=2". The note never goes into the body.
AccountService::Reply AccountService::Answer(int result, int detail, std::string note)
{
    Reply reply;
    reply.body = "Result=" + std::to_string(result);
    if (detail >= 0)
        reply.body += "&Detail=" + std::to_string(detail);
    reply.result = result;
    reply.note = std::move(note);
    return reply;
}

std::string AccountService::AddressKey(const std::string& address)
{
    in6_addr ip6{};
    if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos)
        return address.substr(7);
    if (inet_pton(AF_INET6, address.c_str(), &ip6) != 1)
        return address;
    std::fill(ip6.s6_addr + 8, ip6.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &ip6, text, sizeof text);
    return std::string(text) + "/64";
}

// The lock covers Refresh, Find and the copy into account, so the copy matches the refreshed file.
bool AccountService::Lookup(const std::string& name, Account& account)
{
    std::lock_guard<std::mutex> one(m_storeLock);
    // Another quorweb may have changed the file; when it cannot be read, the accounts known stay.
    std::string error;
    m_store.Refresh(error);
    int index = m_store.Find(name);
    if (index < 0)
        return false;
    account = m_store.At(index);
    return true;
}

// Verify runs before found is tested, so both cases do the work. It returns 5 for an unknown name,
// 6 for a wrong password and 0 for a match.
int AccountService::Check(bool found, const Account& account, const std::string& password) const
{
    bool matches = AccountStore::Verify(password, found ? account.hash : m_decoyHash);
    if (!found)
        return 5;
    return matches ? 0 : 6;
}

// Host requests are budgeted only by their name-and-player key. Other requests must pass both the
// name budget and the address budget.
bool AccountService::Allowed(const std::string& name, const Request& request, const std::string& player)
{
    long now = NowMs();
    std::string key = NameKey(name);
    if (request.host)
        return !m_hostNames.Blocked(HostKey(key, player), now);
    return !m_names.Blocked(key, now) && !m_addresses.Blocked(AddressKey(request.address), now);
}

// Each failure is charged to the name and to the address. A nonzero Fail result is the block in
// ms, so 30000 shows as "30 s" in the note.
std::string AccountService::Failed(const std::string& name, const Request& request, const std::string& player)
{
    long now = NowMs();
    std::string key = NameKey(name);
    std::string note;
    if (request.host)
    {
        if (long block = m_hostNames.Fail(HostKey(key, player), now))
            note = "the host's checks of this name are blocked for " + std::to_string(block / 1000) + " s";
        return note;
    }
    if (long block = m_names.Fail(key, now))
        note = "this name is blocked for " + std::to_string(block / 1000) + " s";
    if (long block = m_addresses.Fail(AddressKey(request.address), now))
        note += (note.empty() ? "" : "; ") + request.address + " is blocked for " +
                std::to_string(block / 1000) + " s";
    return note;
}

// Returns 14 with detail 1 for a badly formed name, 8 for a name on the word list, and 0 when the
// name is fine. detail is set only on 14.
int AccountService::NameProblem(const std::string& name, int& detail) const
{
    if (!ValidName(name))
    {
        detail = 1;
        return 14;
    }
    return OnWordList(name) ? 8 : 0;
}

// The budget is checked before the lookup, and a blocked caller gets 6, the same Result as a wrong
// password. A stored name that matches the word list gets 8 even with the right password.
AccountService::Reply AccountService::Validate(const Request& request)
{
    FormFields form;
    if (!form.Parse(request.body))
        return Answer(14, 0);
    if (!form.Has("Name") || !form.Has("Password"))
        return Answer(13, form.Has("Name") ? 2 : 1);
    std::string name = form.Get("Name");
    // The game host names the player's address it checks for, so that a player's failures never block the
    // same name for another player.
    std::string player = request.host ? form.Get("Player") : "";
    if (!Allowed(name, request, player))
        return Answer(6, -1, cOverBudget);
    Account account;
    bool found = Lookup(name, account);
    int result = Check(found, account, form.Get("Password"));
    if (result != 0)
        return Answer(result, -1, Failed(name, request, player));
    if (OnWordList(account.name))
        return Answer(8);
    uint32_t session = m_nextSession++;
    Reply reply = Answer(0);
    reply.body += "&PlayerNameOriginal=" + FormFields::Escape(account.name) +
                  "&PlayerId=" + std::to_string(account.playerId) + "&SessionId=" + std::to_string(session);
    return reply;
}

// A missing field gives 13 with its place as detail, so a missing Email gives detail 3. The
// password and e-mail are checked before any lookup.
AccountService::Reply AccountService::Register(const Request& request)
{
    FormFields form;
    if (!form.Parse(request.body))
        return Answer(14, 0);
    const char* required[] = {"Name", "Password", "Email"};
    for (int i = 0; i < 3; ++i)
        if (!form.Has(required[i]))
            return Answer(13, i + 1);
    std::string name = form.Get("Name");
    std::string password = form.Get("Password");
    std::string email = form.Get("Email");
    int detail = -1;
    if (!Printable(password, 3, 12))
        return Answer(14, 2);
    if (!ValidEmail(email))
        return Answer(14, 3);
    Account account;
    if (Lookup(name, account))
    {
        // "Already yours" tells a right password, and "yours with another password" the e-mail: both are
        // checks like a logon, and past the budget the answer tells neither.
        if (!Allowed(name, request))
            return Answer(4, -1, cOverBudget);
        // Computed before the password check but used only when it fails: 6 when the e-mail
        // matches, otherwise 4.
        int taken = AccountStore::SameName(account.email, email) ? 6 : 4;
        if (AccountStore::Verify(password, account.hash))
            return Answer(1);
        return Answer(taken, -1, Failed(name, request));
    }
    if (int result = NameProblem(name, detail))
        return Answer(result, detail);
    // Each account another machine stores counts against its address, so the LAN cannot fill the file.
    std::string from = AddressKey(request.address);
    // Host requests skip the registration budget. Fail runs only after a successful Add, so each
    // stored account counts against its address.
    if (!request.host && m_registrations.Blocked(from, NowMs()))
        return Answer(9, 0, "registrations from " + request.address + " wait");
    account.name = name;
    account.email = email;
    account.hash = AccountStore::Hash(password);
    if (account.hash.empty())
        return Answer(9, 0);
    std::string error;
    std::lock_guard<std::mutex> one(m_storeLock);
    // NameTaken can still come here after the lookup found nothing, for example when another
    // quorweb has added the name since.
    switch (m_store.Add(account, error))
    {
    case AccountStore::Stored::Yes:
        if (long block = request.host ? 0 : m_registrations.Fail(from, NowMs()))
            return Answer(0, -1,
                          request.address + " registers again in " + std::to_string(block / 1000) + " s");
        return Answer(0);
    case AccountStore::Stored::NameTaken:
        return Answer(4);
    default:
        return Answer(9, 0, error);
    }
}

// A missing NameOriginal gives detail 22, and a missing PasswordOriginal gives detail 23. The
// caller is checked like a logon and charged on failure.
AccountService::Reply AccountService::Change(const Request& request)
{
    FormFields form;
    if (!form.Parse(request.body))
        return Answer(14, 0);
    if (!form.Has("NameOriginal") || !form.Has("PasswordOriginal"))
        return Answer(13, form.Has("NameOriginal") ? 23 : 22);
    std::string original = form.Get("NameOriginal");
    if (!Allowed(original, request))
        return Answer(6, -1, cOverBudget);
    Account account;
    bool found = Lookup(original, account);
    if (int result = Check(found, account, form.Get("PasswordOriginal")))
        return Answer(result, -1, Failed(original, request));
    std::lock_guard<std::mutex> one(m_storeLock);
    // Name wins when both Name and Email are sent, and neither gives 13 with detail 1. Taking a
    // name held by the same playerId is allowed, for example to change its case.
    if (form.Has("Name"))
    {
        std::string name = form.Get("Name");
        int detail = -1;
        int other = m_store.Find(name);
        if (other >= 0 && m_store.At(other).playerId != account.playerId)
            return Answer(4);
        if (int result = NameProblem(name, detail))
            return Answer(result, detail);
        account.name = name;
    }
    else if (form.Has("Email"))
    {
        if (!ValidEmail(form.Get("Email")))
            return Answer(14, 3);
        account.email = form.Get("Email");
    }
    else
        return Answer(13, 1);
    std::string error;
    switch (m_store.Replace(account, error))
    {
    case AccountStore::Stored::Yes:
        return Answer(0);
    case AccountStore::Stored::NameTaken:
        return Answer(4);
    // Gone means the account vanished from the store between the lookup and this replace.
    case AccountStore::Stored::Gone:
        return Answer(5);
    default:
        return Answer(9, 0, error);
    }
}
