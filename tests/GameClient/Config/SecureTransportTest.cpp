// When a password may go in clear: loopback addresses only, unless Quor.ini allows plain text.
#include "GameClient/Config/SecureTransport.h"
#include "ConfigTestFolder.h"
#include "TraceCapture.h"

using SecureTransportTest = ConfigTestFolder;

TEST_F(SecureTransportTest, PlainIsRefusedOffTheMachineUnlessAllowed)
{
    struct Case
    {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.2", true},
        {"127.255.255.254", true},
        // The sockets speak IPv4 only: these texts would go to the resolver like any name.
        {"::1", false},
        {"[::1]", false},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"192.0.2.7", false},
        {"localhost", false},
        {"127.0.0.1.example", false},
        {"", false},
        {"0.0.0.0", false},
    };
    // Three Quor.ini texts are tried: none, AllowPlainText=0 and AllowPlainText=1. Only the last
    // allows plain text.
    for (const char* ini : {"", "[Security]\nAllowPlainText=0\n", "[Security]\nAllowPlainText=1\n"})
    {
        WriteFile("Quor.ini", ini);
        bool allowed = std::string(ini).find("=1") != std::string::npos;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.host) + " with " + ini);
            EXPECT_EQ(SecureTransport::IsLoopback(c.host), c.loopback);
            TraceCapture trace;
            bool refused = SecureTransport::RefusePlain(c.host, 16667, "your registration");
            // A send is refused exactly when the host is off the machine and plain text is not
            // allowed. The message box, naming the host and port 16667, appears exactly in those
            // cases.
            EXPECT_EQ(refused, !c.loopback && !allowed);
            EXPECT_EQ(trace.Contains("Message box \"No secure connection\": Quorumatic will not send your "
                                     "registration to the server " +
                                     std::string(c.host) + ":16667"),
                      refused);
        }
    }
}

TEST_F(SecureTransportTest, OnlyTheMarkedPortsSpeakTls)
{
    // The IRC and HTTP port lists are separate, so 18443 uses TLS only for HTTP, and 16697 only
    // for IRC.
    SecureTransport::SetPorts({16697, 6697}, {18443});
    EXPECT_TRUE(SecureTransport::IrcUsesTls(16697));
    EXPECT_TRUE(SecureTransport::IrcUsesTls(6697));
    EXPECT_FALSE(SecureTransport::IrcUsesTls(18443));
    EXPECT_TRUE(SecureTransport::HttpUsesTls(18443));
    EXPECT_FALSE(SecureTransport::HttpUsesTls(16697));
    // Each call replaces both lists, so empty lists leave no port using TLS.
    SecureTransport::SetPorts({}, {});
    EXPECT_FALSE(SecureTransport::IrcUsesTls(16697));
}
