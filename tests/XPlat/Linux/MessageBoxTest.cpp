// Non-interactive message boxes answer at once: their default button or the queued answer.
#include "TraceCapture.h"
#include "XPlat/X/xGripe.h"
#include <gtest/gtest.h>

TEST(MessageBoxes, NonInteractiveBoxesAnswerAtOnceAndAreLogged)
{
    // TraceCapture collects trace output for this scope, so the logged box text can be checked.
    TraceCapture trace;
    ASSERT_TRUE(xIsNonInteractive());
    // Clears answers queued by earlier tests, so each case below gets its default button.
    xMessageBoxClearAnswers();
    // Each style gets its first button, unless xMB_DEFBUTTON2 selects the second.
    struct Case
    {
        uint32_t style;
        int answer;
    } cases[] = {{xMB_OK, xIDOK},
                 {xMB_OKCANCEL, xIDOK},
                 {xMB_OKCANCEL | xMB_DEFBUTTON2, xIDCANCEL},
                 {xMB_YESNO, xIDYES},
                 {xMB_YESNOCANCEL, xIDYES},
                 {xMB_ABORTRETRYIGNORE, xIDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(xMessageBox("text", "Caption", c.style), c.answer);
    EXPECT_TRUE(trace.Contains("Message box \"Caption\": text"));

    // A queued answer is used by the next box only. The second call below finds the queue empty
    // and gets the default OK, which xGripeOkCancel returns as 1; Cancel returns 0.
    xMessageBoxQueueAnswer(xIDCANCEL);
    EXPECT_EQ(xGripeOkCancel(0, "Really?", "Question"), 0);
    EXPECT_EQ(xGripeOkCancel(0, "Really?", "Question"), 1);
    xMessageBoxQueueAnswer(xIDNO);
    // The text is a printf-style format, and the trace check shows it was formatted.
    EXPECT_EQ(xQuestionBox("Undeleted Objects", "%d left", 3), xIDNO);
    EXPECT_TRUE(trace.Contains("3 left"));
    // With nothing queued, the timed box returns OK at once instead of waiting out its timeout.
    EXPECT_EQ(xTimedBox(300000, "Disconnected", "%s", "gone"), xIDOK);
}

TEST(MessageBoxes, NullTextIsReportedAndNoBoxShown)
{
    TraceCapture trace;
    xGripe(0, nullptr, "Title");
    // A null text is reported as a failed check, and no "Message box" trace line follows.
    EXPECT_TRUE(trace.Contains("text is NOT TRUE"));
    EXPECT_FALSE(trace.Contains("Message box \"Title\""));
}
