// The srftool manifest: a small text file naming the SRF version, an optional version text and, one per
// line, the type, ID and source file of each resource.
//
//     # comment
//     version 2
//     vertext 1.0.0.7
//     off4 10000 art/ChatBox.off4
//     "snd " 5 sounds/click.raw
//
// A type is four characters, quoted when it holds a space. Source paths are relative to baseDir and run
// to the end of the line.
#pragma once
#include "SrfWriter.h"
#include <string>

// Fills writer (made with the manifest's version) from the manifest text; false with "line N: reason" in
// error when a line is wrong or a source file cannot be read.
bool ParseSrfManifest(const std::string& text, const std::string& baseDir, SrfWriter& writer,
                      std::string& error);

bool ReadWholeFile(const std::string& path, SrfWriter::Bytes& bytes);
