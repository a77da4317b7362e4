// A content set built by quorcontent's builder (without sound) into a fresh temporary program folder that
// holds the build's fonts; removed again at the end.
#pragma once
#include <string>

class BuiltContent
{
public:
    BuiltContent();
    ~BuiltContent();
    BuiltContent(const BuiltContent&) = delete;
    BuiltContent& operator=(const BuiltContent&) = delete;

    // Builds into the folder; false with the reason in Error().
    bool Build();
    // Builds into another folder (which gets the fonts first).
    static bool BuildInto(const std::string& folder, std::string& error);
    const std::string& Folder() const { return m_folder; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    std::string m_error;
};
