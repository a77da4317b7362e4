// One form posted to the account server from the poll loop: a non-blocking HTTP/1.0 POST to 127.0.0.1 and
// the "Result=N" of its answer. Bounded: the answer is read up to 16 KB.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AccountRequest
{
public:
    static constexpr size_t cMaxAnswer = 16 * 1024;

    AccountRequest() = default;
    ~AccountRequest();
    AccountRequest(const AccountRequest&) = delete;
    AccountRequest& operator=(const AccountRequest&) = delete;

    // Starts the POST of fields (names and values, escaped here); false when it cannot start.
    bool Start(uint16_t port, const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& fields);
    int Fd() const { return m_fd; }
    short PollEvents() const;
    void Handle(short revents);
    bool Done() const { return m_done; }
    // The answer's result number; -1 when there was no readable answer.
    int Result() const { return m_result; }

    static std::string Escape(const std::string& text);
    // "Result=N" in an HTTP answer's body, -1 when absent or the status is not 200.
    static int ParseResult(const std::string& answer);

private:
    void Finish();

    int m_fd = -1;
    bool m_connecting = false;
    bool m_done = false;
    int m_result = -1;
    std::string m_out;
    std::string m_in;
};
