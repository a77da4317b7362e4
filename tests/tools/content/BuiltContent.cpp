// Builds the content set for the tests.
#include "BuiltContent.h"
#include "ContentBuilder.h"
#include "ProgramFonts.h"
#include <cstdlib>
#include <filesystem>

BuiltContent::BuiltContent()
{
    // mkdtemp replaces the six X's in place with a unique suffix and creates the folder; if it
    // fails, m_folder stays empty, which Build reports and the destructor skips.
    char pattern[] = "/tmp/quorcontent-XXXXXX";
    if (mkdtemp(pattern))
        m_folder = pattern;
}

BuiltContent::~BuiltContent()
{
    // The error_code overload keeps remove_all from throwing out of a destructor; any failure to
    // remove is ignored.
    std::error_code ec;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ec);
}

bool BuiltContent::BuildInto(const std::string& folder, std::string& error)
{
    // The fonts go into the folder before the builder runs, and a failed install stops the build
    // with its own reason.
    if (!InstallProgramFonts(folder + "/"))
    {
        error = "the build's fonts cannot be installed";
        return false;
    }
    ContentOptions options;
    options.programFolder = folder;
    options.sourcesFolder = QUOR_CONTENT_SOURCES;
    options.sound = false;
    return ContentBuilder::Build(options, error);
}

bool BuiltContent::Build()
{
    if (m_folder.empty())
    {
        m_error = "no temporary folder";
        return false;
    }
    return BuildInto(m_folder, m_error);
}
