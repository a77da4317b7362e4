// The usage log: each record is one well-formed CSV line whatever the player put in it, read back by a
// strict reader of our own. (Its file is a RotatingLogFile, tested on its own.)
#include "UsageLog.h"
#include <gtest/gtest.h>

namespace
{
// The fields of one CSV line (every field quoted or bare, "" inside quotes); false when it is not well
// formed.
bool ReadCsv(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    size_t i = 0;
    for (;;)
    {
        std::string field;
        if (i < line.size() && line[i] == '"')
        {
            for (++i;; ++i)
            {
                if (i >= line.size())
                    return false;
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                    field += line[++i];
                else if (line[i] == '"')
                    break;
                else
                    field += line[i];
            }
            ++i;
        }
        else
            while (i < line.size() && line[i] != ',')
            {
                if (line[i] == '"')
                    return false;
                field += line[i++];
            }
        fields.push_back(field);
        if (i == line.size())
            return true;
        if (line[i] != ',')
            return false;
        ++i;
    }
}
} // namespace

TEST(UsageLogLines, HostileRecordsStayOneWellFormedLine)
{
    struct Case
    {
        std::string user;
        std::string record;
        std::string expected;
    } cases[] = {
        {"Amy", "QRM,4,1,123,45,7,0,2", "QRM,4,1,123,45,7,0,2"},
        {"Amy", "a \"quoted\", text", "a \"quoted\", text"},
        {"Amy", "line\nbreak\r\nand\x01 CTCP\x7f", "linebreakand CTCP"},
        {"Amy", "\"\"\",,,\"", "\"\"\",,,\""},
        {"Amy", "", ""},
        // A spreadsheet must not read a formula.
        {"Amy", "=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"Amy", "\x01+1", "'+1"},
        {"-Bob", "@x", "'@x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        std::string line = UsageLog::Line(86400 * 365, "#room1", c.user, c.record);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        std::vector<std::string> fields;
        ASSERT_TRUE(ReadCsv(line, fields)) << line;
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_EQ(fields[0], "1971-01-01T00:00:00Z");
        EXPECT_EQ(fields[1], "#room1");
        EXPECT_EQ(fields[2], c.user[0] == '-' ? "'" + c.user : c.user);
        EXPECT_EQ(fields[3], c.expected) << line;
    }
}
