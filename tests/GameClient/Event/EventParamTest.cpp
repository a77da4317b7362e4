// Typed parameters of an event: setters, getters, payload budget and the reports of misuse.
#include "GameClient/Event/Event.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Each setter tags the slot with its own type. The generic GetParam widens the value to intptr_t,
// so 4000000000 comes back positive and 65535 is not sign-extended.
TEST(EventParams, NumbersKeepTheirTagAndValue)
{
    Event e(ET_Timer);
    e.SetParam(0, int32_t{-5});
    e.SetParam(1, int16_t{-2});
    e.SetParam(2, uint16_t{65535});
    e.SetParam(3, ParamInt{1234});
    e.SetParam(4, uint32_t{4000000000u});
    e.SetParam(5, -7L);
    struct Case
    {
        int16_t index;
        int32_t tag;
        intptr_t generic;
    } cases[] = {
        {0, ePTLong, -5},  {1, ePTShort, -2},          {2, ePTUShort, 65535},
        {3, ePTInt, 1234}, {4, ePTUInt, 4000000000LL}, {5, ePTLong, -7},
    };
    // Typed getters that match the stored tag must produce no reports.
    ReportCounter reports;
    for (const Case& c : cases)
    {
        EXPECT_EQ(e.GetParamType(c.index), c.tag) << c.index;
        EXPECT_EQ(e.GetParam(c.index), c.generic) << c.index;
    }
    int16_t s = 0;
    uint16_t u = 0;
    e.GetParam(1, s);
    e.GetParam(2, u);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(u, 65535);
    EXPECT_EQ(reports.Count(), 0);
}

TEST(EventParams, TextAndDataLiveInsideTheEvent)
{
    Event e(ET_ChatMessageIn);
    char source[] = "hello";
    e.SetParam(0, source);
    const unsigned char bytes[4] = {1, 0, 255, 7};
    // Data needs an explicit length; here all 4 bytes are kept, including the 0 in the middle.
    e.SetParam(1, bytes, uint16_t{4});
    e.SetParam(2, std::string("from a string"));
    // Overwriting the source after SetParam must not change the stored text.
    std::strcpy(source, "XXXXX"); // the event keeps its own copy
    std::string text;
    e.GetParam(0, text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(e.GetParamLength(0), 6); // NUL included
    EXPECT_STREQ(reinterpret_cast<const char*>(e.GetParam(0)), "hello");
    unsigned char back[4] = {};
    e.GetParam(1, back, 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    // Payload: "hello" takes 6 bytes and the data 4, giving 10. "from a string" takes 13
    // characters plus NUL, giving 14.
    EXPECT_EQ(e.GetPayloadUsed(), 10 + 14);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.GetParam(2)), "from a string");

    // A copy carries the bytes along.
    Event copy(e);
    std::string copied;
    copy.GetParam(0, copied);
    EXPECT_EQ(copied, "hello");
}

// A nonzero length fixes the stored size, and the last stored byte is NUL. "abcdefg" with length 5
// stores "abcd" and a NUL. A length of 0 stores the whole text with its NUL. A shorter source is
// padded with zeros rather than read past its end.
TEST(EventParams, TextWithExplicitLengthEndsInsideItAndNeverReadsPastTheSource)
{
    struct Case
    {
        const char* text;
        uint16_t length;
        const char* readBack;
        uint16_t storedLength;
        bool terminated; // false: a fixed field of exactly the text's characters, without NUL
    } cases[] = {
        {"abcdefg", 5, "abcd", 5, true},    // cut: the last stored byte becomes NUL
        {"abcdefg", 0, "abcdefg", 8, true}, // whole text with its NUL
        {"ab", 10, "ab", 10, true},         // shorter source: padded with zeros, not read past
        {"", 1, "", 1, true},
        {"abcde", 5, "abcd", 5, false}, // field filled to its length: nothing beyond it is read
        {"x", 1, "", 1, false},
    };
    for (const Case& c : cases)
    {
        Event e(ET_Key);
        // An exact-size heap copy, so reading past it would be caught by the address checker.
        size_t size = std::strlen(c.text) + (c.terminated ? 1 : 0);
        std::unique_ptr<char[]> source(new char[size]);
        std::memcpy(source.get(), c.text, size);
        e.SetParam(0, source.get(), c.length);
        std::string text;
        e.GetParam(0, text);
        EXPECT_EQ(text, c.readBack) << c.text << "/" << c.length;
        EXPECT_EQ(e.GetParamLength(0), c.storedLength);
        const char* stored = reinterpret_cast<const char*>(e.GetParam(0));
        // Every byte from the end of the read-back text up to the stored length must be zero.
        for (uint16_t i = static_cast<uint16_t>(std::strlen(c.readBack)); i < c.storedLength; ++i)
            EXPECT_EQ(stored[i], '\0') << c.text << " byte " << i;
    }
}

TEST(EventParams, TextBufferGetterAlwaysEndsWithNul)
{
    Event e(ET_Key);
    e.SetParam(0, "0123456789");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A 4-byte buffer gets 3 characters and the NUL: "012".
    e.GetParam(0, buffer, 4);
    EXPECT_STREQ(buffer, "012");
    char big[32];
    e.GetParam(0, big, static_cast<int>(sizeof big));
    EXPECT_STREQ(big, "0123456789");
}

TEST(EventParams, PayloadBudgetIs1538Bytes)
{
    TraceCapture trace;
    Event e(ET_QuorListItem);
    std::string a(999, 'a'); // 1000 bytes with NUL
    // The two texts use the whole 1538-byte budget, so even one more byte of data goes over it.
    std::string b(537, 'b'); // 538 bytes: exactly 1538 together
    e.SetParam(0, a.c_str());
    e.SetParam(1, b.c_str());
    EXPECT_EQ(e.GetPayloadUsed(), 1538);
    ReportCounter reports;
    unsigned char one = 1;
    e.SetParam(2, &one, uint16_t{1});
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_TRUE(trace.Contains("ERROR: Event::SetParam() - Too much parameter data."));
    // The refused setter leaves the slot untagged and the payload total unchanged.
    EXPECT_EQ(e.GetParamType(2), ePTNone); // refused, slot unchanged
    EXPECT_EQ(e.GetPayloadUsed(), 1538);

    // A single text longer than the whole budget is refused too.
    Event f(ET_QuorListItem);
    std::string huge(5000, 'h');
    // 5000 characters plus NUL is 5001 bytes, more than 1538, so the slot stays empty and no
    // payload is used.
    f.SetParam(0, huge.c_str());
    EXPECT_EQ(f.GetParamType(0), ePTNone);
    EXPECT_EQ(f.GetPayloadUsed(), 0);
}

TEST(EventParams, MisuseIsReportedWithItsTextAndRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(Event&)> step;
        std::vector<const char*> reports;
    } cases[] = {
        {"index 6 on a setter",
         [](Event& e) { e.SetParam(6, int32_t{1}); },
         {"sParamIndex < csMaxParamCount is NOT TRUE"}},
        {"index -1 on a setter",
         [](Event& e) { e.SetParam(-1, int32_t{1}); },
         {"sParamIndex >= 0 is NOT TRUE"}},
        {"index 7 on the generic getter",
         [](Event& e) { EXPECT_EQ(e.GetParam(7), 0); },
         {"sParamIndex < csMaxParamCount is NOT TRUE"}},
        {"index -3 on the text getter",
         [](Event& e) {
             std::string s = "old";
             e.GetParam(-3, s);
             EXPECT_EQ(s, "");
         },
         {"sParamIndex >= 0 is NOT TRUE"}},
        {"slot set twice",
         [](Event& e) {
             e.SetParam(0, int32_t{1});
             e.SetParam(0, int32_t{2});
             // The repeated set is reported, but the second value still replaces the first.
             EXPECT_EQ(e.GetParam(0), 2); // overwritten after the report
         },
         {"ERROR: Event::SetParam() - Parameter already set."}},
        {"short read of a long",
         [](Event& e) {
             e.SetParam(0, int32_t{1});
             int16_t s = 9;
             e.GetParam(0, s);
             // On a type mismatch the getter writes 0 rather than keeping the caller's 9.
             EXPECT_EQ(s, 0);
         },
         {"ERROR: Event::GetParam() - Parameter type mismatch."}},
        {"text read of data",
         [](Event& e) {
             e.SetParam(0, "ab", uint16_t{2});
             unsigned char d = 3;
             e.SetParam(1, &d, uint16_t{1});
             char buf[8] = "zz";
             e.GetParam(1, buf, 8);
             EXPECT_STREQ(buf, "");
         },
         {"ERROR: Event::GetParam() - Parameter type mismatch."}},
        {"data read with the wrong size",
         [](Event& e) {
             unsigned char d[3] = {1, 2, 3};
             e.SetParam(0, d, uint16_t{3});
             unsigned char out[2] = {9, 9};
             e.GetParam(0, static_cast<void*>(out), 2);
             // With the wrong buffer size the getter leaves the buffer untouched, so out[0] stays
             // 9.
             EXPECT_EQ(out[0], 9);
         },
         {"ERROR: Event::GetParam() - Buffer is wrong size."}},
        {"generic read of an empty slot",
         [](Event& e) { EXPECT_EQ(e.GetParam(3), 0); },
         {"m_apParams[sParamIndex].paramType != ePTNone is NOT TRUE",
          "ERROR: Event::GetParam() cannot access this type of parameter."}},
    };
    // Each case gets a fresh event, trace capture and counter, so reports are counted per case.
    // Every report text is looked for in the trace wrapped in parentheses.
    for (Case& c : cases)
    {
        TraceCapture trace;
        Event e(ET_Key);
        ReportCounter reports;
        c.step(e);
        EXPECT_EQ(reports.Count(), static_cast<long>(c.reports.size())) << c.what;
        for (const char* text : c.reports)
            EXPECT_TRUE(trace.Contains(std::string("(") + text + ")")) << c.what << ": " << text;
    }
}
