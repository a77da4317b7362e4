// The three account programs behind quorweb: validate, register and change, each taking a posted form and
// giving the answer text ("Result=0&..."). Results: validate 0, 5, 6, 8 (a stored name now on the word
// list), 13; register 0, 1, 4, 6, 8, 9, 13, 14; change 0, 4, 5, 6, 8, 9, 13, 14. Detail names the field of
// 13 and 14 (1 name, 2 password, 3 e-mail). A failed logon costs one hash whether or not the name exists.
#pragma once
#include "AccountStore.h"
#include <string>
#include <vector>

class FormFields;

class AccountService
{
public:
    explicit AccountService(AccountStore& store);

    // Adds words (lower case) that names may not contain.
    void AddWords(const std::vector<std::string>& words);
    bool OnWordList(const std::string& name) const;

    std::string Validate(const FormFields& form, int& result);
    std::string Register(const FormFields& form, int& result);
    std::string Change(const FormFields& form, int& result);

private:
    static std::string Answer(int result, int detail = -1);
    // Finds the account and checks its password (one hash either way); 0, 5 or 6.
    int Check(const std::string& name, const std::string& password, int& index) const;
    // 0 when the name may be registered, else the result (14 with detail, or 8).
    int NameProblem(const std::string& name, int& detail) const;

    AccountStore& m_store;
    std::vector<std::string> m_words;
    std::string m_decoyHash;
    uint32_t m_nextSession;
};
