// The account forms: encoding tables, field and e-mail checks, bodies and their limits, answers with
// their malformed forms, and the step taken for every result of every request.
#include "GameClient/Logon/AccountForms.h"
#include "GameClient/Logon/AccountAnswer.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonOutcome.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>

TEST(AccountForms, EncodingAndDecodingTables)
{
    struct Case
    {
        const char* plain;
        const char* encoded;
    };
    // Each pair must round-trip. A space becomes '+', and '&', '=', '%' and '+' become escapes, so
    // a decoded '+' is a space and a literal '+' travels as %2B. Empty text stays empty.
    const Case cases[] = {{"a b&c=d", "a+b%26c%3Dd"}, {"100%+1", "100%25%2B1"}, {"", ""}, {"Alice", "Alice"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(AccountForms::EncodeField(c.plain), c.encoded);
        EXPECT_EQ(AccountForms::DecodeField(c.encoded), c.plain);
    }
    // These cases decode malformed or unmapped input. An escape the decoder does not map, such as
    // %41, vanishes along with its digits. A cut-off escape at the end is dropped, and "%%%"
    // yields nothing.
    const Case decoded[] = {{"a%41b", "ab"}, {"ab%2", "ab"}, {"ab%", "ab"}, {"x%2By", "x+y"}, {"%%%", ""}};
    for (const Case& c : decoded)
        EXPECT_EQ(AccountForms::DecodeField(c.plain), c.encoded) << c.plain;
}

TEST(AccountForms, FieldChecks)
{
    struct Case
    {
        std::string text;
        const FieldRule* rule;
        std::string stripped;
        const char* fragment; // nullptr: valid
    };
    // Traced: "Al" is under the 3-character minimum. Leading and trailing spaces are stripped
    // before checking. A quote or a non-ASCII byte fails the user name, and a space fails the
    // e-mail. 41 characters exceed the city's limit of 40, and an empty optional field passes.
    const Case cases[] = {
        {"Al", &AccountForms::cUserName, "Al",
         "User Name\nThis field is required,\nand must be 3 - 12\ncharacters long.\nQuotes and non standard"},
        {" secret", &AccountForms::cPassword, "secret", nullptr},
        {"Ann Lee  ", &AccountForms::cUserName, "Ann Lee", nullptr},
        {"a\"b c", &AccountForms::cUserName, "a\"b c", "required"},
        {"a b@c.d", &AccountForms::cEmail, "a b@c.d", "\nSpaces quotes and non standard characters"},
        {std::string(41, 'x'), &AccountForms::cCity, std::string(41, 'x'),
         "City\nThis field is optional,\nand may be no more than 40\ncharacters long."},
        {"", &AccountForms::cAddress, "", nullptr},
        {"caf\xc3\xa9", &AccountForms::cUserName, "caf\xc3\xa9", "required"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // CheckField strips the text in place and returns an empty message when the field passes.
        std::string message = AccountForms::CheckField(text, *c.rule);
        EXPECT_EQ(text, c.stripped);
        if (c.fragment)
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
    }
}

TEST(AccountForms, EmailForm)
{
    // As the cases show, a dot is needed somewhere, but not right after '@', not right before it
    // and not at the end. Something must also come before '@'.
    const std::pair<const char*, bool> cases[] = {{"a@b.c", true}, {"a@.bc", false},      {"@b.c", false},
                                                  {"ab@c", false}, {"a.b@c", true},       {"ab.@c", false},
                                                  {"a@b.", false}, {"first.last@x", true}};
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(AccountForms::EmailFormIsValid(text), valid) << text;
}

TEST(AccountForms, BodiesAndTheirLimits)
{
    TraceCapture trace;
    std::string body;
    // Fields go in a fixed order and each is encoded: "a b" becomes a+b and "p&w" becomes p%26w.
    ASSERT_TRUE(AccountForms::ValidateBody(body, "a b", "p&w", "QRM", "CD", "1.1.0.106", "W"));
    EXPECT_EQ(body, "Name=a+b&Password=p%26w&Show=QRM&Origin=CD&Version=1.1.0.106&Platform=W");
    // The count is taken first so that the check below sees exactly one assertion failure from the
    // oversized body.
    long before = xAssertFailureCount();
    // A 100-character origin overflows the body, so the result is false and body is left empty.
    EXPECT_FALSE(AccountForms::ValidateBody(body, "name", "pw", "QRM", std::string(100, 'o'), "1", "W"));
    EXPECT_EQ(body, "");
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("strlen (body) < sizeof (body) is NOT TRUE"));

    RegistrationRecord r;
    r.m_email = "a@b.c";
    r.m_userName = "Al Ice";
    r.m_password = "pw=1";
    // Traced: index 2 gives Gender=F, age index 4 gives Agerange=2 through AgeCode, surf place
    // index 2 comes out as 3, and income 3 stays 3. Fields left unset come out empty or 0.
    r.m_sexIndex = 2;
    r.m_ageIndex = 4;
    r.m_surfPlaceIndex = 2;
    r.m_incomeIndex = 3;
    ASSERT_TRUE(AccountForms::RegisterBody(body, r));
    EXPECT_EQ(body, "Email=a@b.c&Name=Al+Ice&Password=pw%3D1&Country=US&Zip=&Gender=F&Agerange=2&Notices=1&"
                    "RealName=&Address=&City=&State=&Cpu=0&Ram=0&Monitor=0&ConnectSpeed=0&Income=3&Job=0&"
                    "Education=0&SurfPlace=3");
    r.m_address = std::string(200, '&'); // each '&' takes three characters
    // The 200 '&' characters become 600 characters, which is too many for the body.
    EXPECT_FALSE(AccountForms::RegisterBody(body, r));

    ASSERT_TRUE(AccountForms::ChangeNameBody(body, "old", "pw", "new name"));
    EXPECT_EQ(body, "NameOriginal=old&PasswordOriginal=pw&Name=new+name");
    ASSERT_TRUE(AccountForms::ChangeEmailBody(body, "old", "pw", "x@y.z"));
    // The e-mail body ends with '&', unlike the name body.
    EXPECT_EQ(body, "NameOriginal=old&PasswordOriginal=pw&Email=x@y.z&");

    // Mapping from index to code: 0 and 9 both give 9, 1 gives 0, 2 and 3 give 7 and 8, and 4 to 8
    // give 2 to 6.
    const int ages[] = {9, 0, 7, 8, 2, 3, 4, 5, 6, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(AccountForms::AgeCode(i), ages[i]) << i;
    EXPECT_EQ(AccountForms::GenderLetter(1), 'M');
    // Index 0 has no letter, so it gives '?'.
    EXPECT_EQ(AccountForms::GenderLetter(0), '?');
}

TEST(AccountAnswer, ValidateAnswersAndMalformedOnes)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool parsed;
        int32_t result;
    };
    // Traced: a zero result parses only when both ids are present and each lies within 0..2^32-1.
    // A missing Result key, a word, a quoted value or a lower-case key leaves the result at -1. A
    // non-zero result parses without ids, and 1025 characters are rejected outright. An answer
    // that fails to parse still keeps any result it read.
    const Case cases[] = {
        {"success", "Result=0&PlayerNameOriginal=Al%2BIce&PlayerId=1000001&SessionId=7", true, 0},
        {"no ids", "Result=0&Detail=0", false, 0},
        {"one id", "Result=0&PlayerId=5", false, 0},
        {"no result", "PlayerId=1&SessionId=2", false, -1},
        {"abc", "abc", false, -1},
        {"result as a word", "Result=abc", false, -1},
        {"quoted result", "Result=\"0\"&PlayerId=1&SessionId=2", false, -1},
        {"lower-case key", "result=0&PlayerId=1&SessionId=2", false, -1},
        {"negative id", "Result=0&PlayerId=-1&SessionId=2", false, 0},
        {"id over 32 bits", "Result=0&PlayerId=4294967296&SessionId=2", false, 0},
        {"failure needs no ids", "Result=6", true, 6},
        {"long", std::string(1025, 'x'), false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AccountAnswer a = AccountAnswer::Parse(eAccountValidate, c.text.c_str());
        EXPECT_EQ(a.parsed, c.parsed);
        EXPECT_EQ(a.result, c.result);
    }
    AccountAnswer a = AccountAnswer::Parse(eAccountValidate, cases[0].text.c_str());
    // The name is decoded, so %2B comes back as '+'.
    EXPECT_EQ(a.playerName, "Al+Ice");
    EXPECT_EQ(a.playerId, 1000001u);
    EXPECT_EQ(a.sessionId, 7u);
    // A registration answer with a non-zero result parses and keeps its Detail.
    AccountAnswer r = AccountAnswer::Parse(eAccountRegister, "Result=14&Detail=17");
    EXPECT_TRUE(r.parsed);
    EXPECT_EQ(r.detail, 17);
}

TEST(AccountAnswer, DetailNames)
{
    // Details 0 to 55 each have a name. Values outside that range, negative ones included, give
    // "unknown field".
    const std::pair<int32_t, const char*> cases[] = {{0, "None"},
                                                     {1, "Player Name"},
                                                     {21, "detail 21 (unused)"},
                                                     {30, "detail 31 (unused)"},
                                                     {48, "detail 49 (unused)"},
                                                     {49, "Version"},
                                                     {55, "Practice code"},
                                                     {56, "unknown field"},
                                                     {-1, "unknown field"},
                                                     {INT32_MIN, "unknown field"}};
    for (const auto& [detail, name] : cases)
        EXPECT_STREQ(AccountDetailName(detail), name) << detail;
}

TEST(LogonOutcome, EveryResultOfEveryRequest)
{
    struct Case
    {
        AccountRequest request;
        const char* answer;
        LogonNext next;
        const char* fragment;
        // These are the defaults for cases that leave them out. page and control matter only for
        // eNextWizard, and state only for eNextCorrection.
        int page = 1;
        int control = 0;
        int state = -1;
    };
    // Result=14 depends on the detail. For validation, only detail 2 (Password) goes back for
    // another try. For registration, details 17 and 20 open wizard page 2 at the matching control,
    // while 21 fails. A validate answer of "Result=0" without ids fails to parse and leads to
    // eNextFail.
    const Case cases[] = {
        {eAccountValidate, "Result=0&PlayerId=1&SessionId=2", eNextSucceed, ""},
        {eAccountValidate, "Result=1&PlayerId=1&SessionId=2", eNextFail, "Unknown response <1>"},
        {eAccountValidate, "Result=2", eNextFail, "due to a CGI error"},
        {eAccountValidate, "Result=4", eNextFail, "Unknown response <4>"},
        {eAccountValidate, "Result=5", eNextBack, "User Name not found."},
        {eAccountValidate, "Result=6", eNextBackEmptyPassword, "The User Name or Password is incorrect."},
        {eAccountValidate, "Result=8", eNextCorrection, "", 1, 0, 8},
        {eAccountValidate, "Result=9&Detail=42", eNextFail, "due to DB error 42."},
        {eAccountValidate, "Result=10", eNextFail, "BANNED"},
        {eAccountValidate, "Result=11", eNextCorrection, "", 1, 0, 11},
        {eAccountValidate, "Result=12", eNextBack, "Please register again"},
        {eAccountValidate, "Result=13&Detail=3", eNextFail, "(missing field Email)"},
        {eAccountValidate, "Result=14&Detail=2", eNextBack, "process your Password.\nPlease try another"},
        {eAccountValidate, "Result=14&Detail=3", eNextFail, "process your Email."},
        {eAccountValidate, "Result=14&Detail=99", eNextFail, "process your unknown field."},
        {eAccountValidate, "Result=15&Detail=3", eNextFail, "DB Open error 3."},
        {eAccountValidate, "Result=17&Detail=3", eNextFail, "DB Exec error 3."},
        {eAccountValidate, "Result=3", eNextFail, "Unknown response <3>"},
        {eAccountValidate, "Result=0", eNextFail, "unable to process the response"},
        {eAccountRegister, "Result=0", eNextRegistered, "Thank you for registering"},
        {eAccountRegister, "Result=1", eNextBackToEnter, "already belongs to you."},
        {eAccountRegister, "Result=4", eNextWizard, "someone else", 1, cIdUserName},
        {eAccountRegister, "Result=5", eNextFail, "Unknown response <5>"},
        {eAccountRegister, "Result=6", eNextBackToEnter, "with a different password."},
        {eAccountRegister, "Result=8", eNextWizard, "profanity list", 1, cIdUserName},
        {eAccountRegister, "Result=10", eNextFail, "BANNED"},
        {eAccountRegister, "Result=11", eNextFail, "Unknown response <11>"},
        {eAccountRegister, "Result=12", eNextWizard, "was once yours", 1, cIdUserName},
        {eAccountRegister, "Result=13&Detail=9", eNextFail, "process your registration"},
        {eAccountRegister, "Result=14&Detail=17", eNextWizard, "your Income.\nPlease try", 2, cIdIncome},
        {eAccountRegister, "Result=14&Detail=20", eNextWizard, "Surf Place", 2, cIdHome},
        {eAccountRegister, "Result=14&Detail=21", eNextFail, "your detail 21 (unused)."},
        {eAccountRegister, "Result=16&Detail=1", eNextFail, "DB Bind error 1."},
        {eAccountChange, "Result=0", eNextChanged, ""},
        {eAccountChange, "Result=4", eNextCorrection, "", 1, 0, 4},
        {eAccountChange, "Result=5", eNextFail, "(eResultNotRegistered)"},
        {eAccountChange, "Result=6", eNextFail, "(eResultBadPassword)"},
        {eAccountChange, "Result=8", eNextCorrection, "", 1, 0, 8},
        {eAccountChange, "Result=10", eNextFail, "(eResultBanned)"},
        {eAccountChange, "Result=12", eNextCorrection, "", 1, 0, 12},
        {eAccountChange, "Result=13&Detail=1", eNextFail, "DB error (missing field Player Name)"},
        {eAccountChange, "Result=14&Detail=1", eNextFail, "process your Player Name."},
        {eAccountChange, "Result=18", eNextFail, "Unknown response <18>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.request) + " " + c.answer);
        // The answer is parsed with the same request kind that it is decided for.
        LogonStep step = DecideLogonStep(c.request, AccountAnswer::Parse(c.request, c.answer));
        EXPECT_EQ(step.next, c.next);
        // find("") returns 0, so cases with an empty fragment pass whatever the message is.
        EXPECT_NE(step.message.find(c.fragment), std::string::npos) << step.message;
        if (c.next == eNextWizard)
        {
            EXPECT_EQ(step.page, c.page);
            EXPECT_EQ(step.control, c.control);
        }
        if (c.next == eNextCorrection)
        {
            EXPECT_EQ(step.state, c.state);
        }
    }
    // Only the successful registration is checked for the information flag.
    EXPECT_TRUE(
        DecideLogonStep(eAccountRegister, AccountAnswer::Parse(eAccountRegister, "Result=0")).information);
}
