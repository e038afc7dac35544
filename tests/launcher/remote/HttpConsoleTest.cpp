// The HTTP console of the real launcher, as a control system, a guesser, a stranger and a
// slow or greedy peer meet it: commands change the effect that shows, the password and the
// allow-list keep others out, and no peer holds a slot or gets a command past the limits.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/HttpPeer.h"
#include "tests/support/Loopback.h"
#include "tests/support/SupervisedInstall.h"

namespace e2e {
namespace {

using namespace testing_support;

const uint16_t kPort = 18081;
const char kPassword[] = "Venue-7 pass";
const char kDesk[] = "127.0.0.2";      // allowed
const char kGuesser[] = "127.0.0.3";   // allowed, but does not know the password
const char kStranger[] = "127.0.0.1";  // outside the allow-list

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class HttpConsole : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        site_ = new SupervisedInstall(L"http-console", {{}, {}},
                                      std::string("[remote]\r\nhttp=18081\r\npassword=") + kPassword +
                                          "\r\nallow=127.0.0.2, 127.0.0.3\r\n");
        site_->Start();
    }
    static void TearDownTestSuite()
    {
        delete site_;
        site_ = nullptr;
    }
    static HttpAnswer Ask(const std::string& method, const std::string& path, const std::string& body = "",
                          const std::string& password = kPassword, const char* from = kDesk)
    {
        return Exchange(kPort, Request(method, path, password, body), from);
    }
    static size_t Starts() { return site_->Starts(0).size() + site_->Starts(1).size(); }

    Winsock winsock_;
    static SupervisedInstall* site_;
};
SupervisedInstall* HttpConsole::site_ = nullptr;

TEST_F(HttpConsole, CommandsChangeTheEffectAndAnswerAsTheBarDoes)
{
    HttpAnswer status = Ask("GET", "/api/status");
    EXPECT_EQ(200, status.status);
    EXPECT_NE(std::string::npos, status.body.find("\"state\": \"stopped\"")) << status.body;

    EXPECT_EQ(200, Ask("POST", "/api/command", "{\"command\": \"start\"}").status);
    ASSERT_TRUE(site_->WaitForStarts(0, 1, 15000));
    HttpAnswer next = Ask("POST", "/api/command", "{\"command\": \"next\"}");
    EXPECT_EQ("{\"ok\": true}", next.body);
    EXPECT_TRUE(site_->WaitForStarts(1, 1, 15000)) << "the next effect's window did not show";
    EXPECT_TRUE(site_->WaitForLog("remote: next from http 127.0.0.2", 5000));

    const struct {
        const char* body;
        int status;
        const char* answer;
    } cases[] = {
        {"{\"command\": \"status\"}", 200, "\"state\": \"playing\""},
        {"{\"command\": \"play\", \"entry\": 9}", 400, "\"ok\":false"},
        {"{\"command\": \"jump\"}", 400, "unknown command"},
        {"[\"next\"]", 400, "not a JSON object"},
    };
    for (const auto& c : cases) {
        HttpAnswer answer = Ask("POST", "/api/command", c.body);
        EXPECT_EQ(c.status, answer.status) << c.body;
        EXPECT_NE(std::string::npos, answer.body.find(c.answer)) << c.body << " -> " << answer.body;
    }
}

TEST_F(HttpConsole, AsksForThePasswordAndShutsOutAGuesserForAMinute)
{
    HttpAnswer none = Ask("GET", "/api/status", "", "", kGuesser);
    EXPECT_EQ(401, none.status);
    EXPECT_TRUE(none.Has("WWW-Authenticate: Basic realm=")) << none.head;
    for (int guess = 0; guess < 5; ++guess)
        EXPECT_EQ(401, Ask("GET", "/api/status", "", "guess" + std::to_string(guess), kGuesser).status);
    HttpAnswer locked = Ask("POST", "/api/command", "{\"command\": \"next\"}", kPassword, kGuesser);
    EXPECT_EQ(429, locked.status);
    EXPECT_TRUE(locked.Has("Retry-After: 60")) << locked.head;
    EXPECT_TRUE(site_->WaitForLog("HTTP from 127.0.0.3: wrong password; shut out for a minute", 5000));
    EXPECT_EQ(200, Ask("GET", "/api/status").status) << "another address was shut out too";
    EXPECT_EQ(0u, Count(site_->Log(), "from http 127.0.0.3"));
}

TEST_F(HttpConsole, RefusesAnAddressOutsideTheAllowListAndLogsItOnce)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(403, Ask("POST", "/api/command", "{\"command\": \"next\"}", kPassword, kStranger).status);
    EXPECT_TRUE(site_->WaitForLog("HTTP from 127.0.0.1 refused: not in [remote] allow", 5000));
    Pump(500);
    EXPECT_EQ(1u, Count(site_->Log(), "HTTP from 127.0.0.1 refused"));
    EXPECT_EQ(0u, Count(site_->Log(), "from http 127.0.0.1"));
}

TEST_F(HttpConsole, RefusesRequestsOver64KbWithoutEffect)
{
    const std::string command = "{\"command\": \"next\", \"pad\": \"" + std::string(70 * 1024, ' ') + "\"}";
    std::string chunked = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Authorization: Basic Y29uc29sZTpWZW51ZS03IHBhc3M=\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < command.size(); at += 4096) {
        std::string part = command.substr(at, 4096);
        char size[16];
        wsprintfA(size, "%x\r\n", static_cast<unsigned>(part.size()));
        chunked += size + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    std::string header = "GET /api/status HTTP/1.1\r\nX-Pad: " + std::string(70 * 1024, 'x') + "\r\n\r\n";
    size_t nexts = Count(site_->Log(), "remote: next from");
    size_t starts = Starts();
    EXPECT_EQ(413, Ask("POST", "/api/command", command).status);
    for (const std::string& raw : {chunked, header}) {
        int status = Exchange(kPort, raw, kDesk).status;
        EXPECT_TRUE(status == 400 || status == 413 || status == 0) << status;
    }
    Pump(1500);
    EXPECT_EQ(nexts, Count(site_->Log(), "remote: next from"));
    EXPECT_EQ(starts, Starts());
}

TEST_F(HttpConsole, NoPeerHoldsASlotWaitingOrTrickling)
{
    // Sixteen connections that only wait, as browsers keep theirs: a newcomer is still served.
    std::vector<SOCKET> waiting;
    for (int i = 0; i < 16; ++i) waiting.push_back(ConnectFrom(kPort, kDesk));
    Sleep(300);
    EXPECT_EQ(200, Ask("GET", "/api/status").status);
    for (SOCKET s : waiting) closesocket(s);
    Sleep(300);

    // Sixteen that send their request a byte a second: a newcomer is turned away at once, and
    // each trickler is cut off within the whole request's 10 s.
    std::vector<SOCKET> trickling;
    for (int i = 0; i < 16; ++i) {
        trickling.push_back(ConnectFrom(kPort, kDesk));
        send(trickling.back(), "G", 1, 0);
    }
    Sleep(300);
    ULONGLONG asked = GetTickCount64();
    EXPECT_EQ(503, Ask("GET", "/api/status").status);
    EXPECT_LT(GetTickCount64() - asked, 2000u);
    const char rest[] = "ET /api/status HTTP/1.1\r\n";
    size_t open = trickling.size();
    for (size_t second = 0; open > 0 && second < 14; ++second) {
        for (SOCKET& s : trickling) {
            if (s == INVALID_SOCKET) continue;
            if (PeerSees(s, 0) != -1 || send(s, rest + second % (sizeof(rest) - 1), 1, 0) != 1) {
                closesocket(s);
                s = INVALID_SOCKET;
                --open;
            }
        }
        Sleep(1000);
    }
    EXPECT_EQ(0u, open) << "tricklers kept their slots";
    for (SOCKET s : trickling)
        if (s != INVALID_SOCKET) closesocket(s);
    EXPECT_EQ(200, Ask("GET", "/api/status").status);
}

}  // namespace
}  // namespace e2e
