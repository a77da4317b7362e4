// Where the program's files live. A portable folder (the executable's own, or one given on the command line
// or in QUOR_PROGRAM_DIR) holds everything; an installed program (no content beside the executable, content
// in ../share/quorumatic) reads the packaged content and writes only into the user's XDG folders.
#pragma once
#include <string>

class xProgramFolders
{
public:
    enum Layout
    {
        ePortable,
        eInstalled,
    };

    // The variables the choice depends on; empty when unset.
    struct Environment
    {
        std::string home;
        std::string dataHome;   // XDG_DATA_HOME
        std::string stateHome;  // XDG_STATE_HOME
        std::string configHome; // XDG_CONFIG_HOME
        std::string runtimeDir; // XDG_RUNTIME_DIR
        std::string programDir; // QUOR_PROGRAM_DIR
        static Environment FromProcess();
    };

    // Decides the layout from where the content is (never from write permission, which root always has).
    // executableFolder is the running executable's folder; programDirOption the --program-dir value or "".
    // Looks at the file system (for the content markers) and changes nothing.
    static xProgramFolders Choose(const std::string& executableFolder, const std::string& programDirOption,
                                  const Environment& env);

    // The folder of the instance lock: XDG_RUNTIME_DIR when it is set, else the user's state folder; "" when
    // neither can be named (no HOME).
    static std::string LockFolder(const Environment& env);
    // $XDG_STATE_HOME/quorumatic/ (default ~/.local/state/quorumatic/); "" without HOME.
    static std::string UserStateFolder(const Environment& env);
    // True when the folder holds the program's content (a Fonts or Srf folder).
    static bool HoldsContent(const std::string& folder);

    // Creates the writable folders and, in the installed layout, copies the packaged Quor.ini and
    // WinLog.ini into the program folder when they are missing there. Returns false when the program
    // folder cannot be made.
    bool Prepare() const;

    Layout m_layout = ePortable;
    // Each folder ends with '/'. The content folder is "" in the portable layout (everything is in the
    // program folder); the log folder is where a relative WinLog.log name goes.
    std::string m_programFolder;
    std::string m_contentFolder;
    std::string m_logFolder;
};
