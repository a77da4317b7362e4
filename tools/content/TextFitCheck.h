// Lays out the longest text each text box must show (sources/slot-texts.txt: box id, a tab, the text)
// with the client's own text strip and the program folder's fonts, in every contract rectangle of that
// box, and reports the boxes where the text would be cut ("...") or not laid out at all.
#pragma once
#include <string>

struct ContentReport;

class TextFitCheck
{
public:
    // Starts the file layer and a headless screen for its life; the lines go to report.notes (the
    // rectangles belong to the art contract, which the content follows).
    static void Run(const std::string& programFolder, const std::string& textsPath, ContentReport& report);
};
