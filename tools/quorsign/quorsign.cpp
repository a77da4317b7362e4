// quorsign: makes the key pair that signs program updates and the signature files the client checks.
// The secret key never leaves its file (mode 0600); only the public key is printed or published.
#include "SigningKey.h"
#include "ToolOptions.h"
#include <cstdio>
#include <string>

namespace
{
const char* cUsage =
    "Usage: quorsign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE\n"
    "       quorsign sign SECRET-KEY-FILE FILE\n"
    "       quorsign verify PUBLIC-KEY-FILE FILE\n"
    "Signs program updates with Ed25519.\n"
    "  keygen   makes a new key pair: the secret key file (created new, readable by its owner only)\n"
    "           and the public key file, whose 64 hexadecimal digits a client is built with\n"
    "           (-DQUOR_UPDATE_PUBLIC_KEY=...); the client then accepts program files signed with it\n"
    "  sign     writes FILE.sig, the signature the client checks beside a downloaded FILE; it holds\n"
    "           for a file of FILE's name only (letter case and \".exe\" aside)\n"
    "  verify   checks FILE.sig against the public key; exit status 0 when it is valid\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

int Usage() { return ToolUsageError("quorsign", cUsage); }
} // namespace

int main(int argc, char** argv)
{
    // A non-negative answer is the exit status of a standard option that has already been handled,
    // such as --help or --version.
    if (int answer = ToolAnswerStandardOption(argc, argv, "quorsign", cUsage); answer >= 0)
        return answer;
    // Each command takes exactly two paths, so a valid call has four arguments counting the
    // program, as in quorsign sign secret.key file.
    if (argc != 4)
        return Usage();
    std::string command = argv[1];
    std::string error;
    bool ok = false;
    if (command == "keygen")
        ok = SigningKey::Generate(argv[2], argv[3], error);
    else if (command == "sign")
    {
        SigningKey key;
        // Load must succeed before SignFile runs. && stops at the first failure, and that
        // failure's reason stays in error.
        ok = key.Load(argv[2], error) && key.SignFile(argv[3], error);
    }
    else if (command == "verify")
    {
        // verify needs no SigningKey object, because the public key is read straight from its
        // file.
        ok = SigningKey::Verify(argv[2], argv[3], error);
        if (ok)
            std::printf("%s.sig is valid\n", argv[3]);
    }
    else
        return Usage();
    // The exit status is 0 on success and 1 on any failure. An unknown command or a wrong argument
    // count goes through Usage instead.
    if (!ok)
        std::fprintf(stderr, "quorsign: %s\n", error.c_str());
    return ok ? 0 : 1;
}
