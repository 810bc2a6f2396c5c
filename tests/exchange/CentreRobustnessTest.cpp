// The reference centre under hostile input and at shutdown: a child process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "CentreProcess.h"
#include "exchange/HttpTransport.h"
#include "exchange/MessageFrame.h"
#include "exchange/RemoteChannel.h"
#include "exchange/ServiceNames.h"

namespace ovidat::exchange {
namespace {

using namespace std::chrono_literals;

// Each test gets its own centre process, with requests limited to 1 MB. It also gets a raw
// HttpTransport, so hand-made bodies reach the centre without going through a channel.
class CentreRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before start so that the running centre applies the limit.
        centre_.setSetting("Centre", "MaxRequestMB", "1");
        centre_.start();
        url_ = centreUrl("127.0.0.1", centre_.port());
    }

    // The server exception class of the answer to a raw body.
    std::string answerClass(const std::string& body)
    {
        // The answer must itself be a valid frame. If it is not, the EXPECT fails and the class
        // name of the empty response is returned.
        wire::Response response;
        EXPECT_TRUE(decodeFrame(transport_.post(url_, body, {}, nullptr, {}), response));
        return response.exception().class_name();
    }

    test::CentreProcess centre_;
    HttpTransport transport_;
    std::string url_;
};

// Compresses count zero bytes with zlib at level 9. compressBound gives the worst-case size, and
// the buffer is then cut to the size compress2 reports. Zeros shrink so far that an 8 MiB input
// makes a frame well under the 1 MB request limit.
std::string compressedZeros(std::size_t count)
{
    const std::string zeros(count, '\0');
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
              static_cast<uLong>(zeros.size()), 9);
    packed.resize(size);
    return packed;
}

TEST_F(CentreRobustnessTest, MalformedAndOversizedBodiesAreRefusedAndTheCentreGoesOn)
{
    // The cases are: no signature; flag 0 with bytes that do not parse; flag 1 with data that is
    // not zlib; and 8 << 20 = 8 MiB of zeros, which arrives small but inflates past the limit.
    // Each is answered with an invalid-message exception rather than an HTTP failure.
    EXPECT_EQ(answerClass("garbage"), kInvalidMessageClass);
    EXPECT_EQ(answerClass(std::string(kFrameSignature) + '\0' + "\xff\xff\xff"), kInvalidMessageClass);
    EXPECT_EQ(answerClass(std::string(kFrameSignature) + '\x01' + "not zlib"), kInvalidMessageClass);
    // A small frame that inflates beyond the limit.
    EXPECT_EQ(answerClass(std::string(kFrameSignature) + '\x01' + compressedZeros(8 << 20)), kInvalidMessageClass);
    try {
        // 3 << 20 = 3 MiB of raw body exceeds the 1 MB limit before any decoding. The transport
        // turns the 413 answer into a RemoteCallError.
        transport_.post(url_, std::string(3 << 20, 'x'), {}, nullptr, {});
        ADD_FAILURE() << "an oversized body was taken";
    } catch (const RemoteCallError& error) {
        EXPECT_STREQ(error.what(), "The server answered with HTTP status 413");
    }
    // A well-formed request after all the refusals must still get a result, which shows the centre
    // kept serving.
    wire::Request request;
    request.set_service(std::string(kLoginService));
    request.set_operation("GetSessionCount");
    wire::Response response;
    ASSERT_TRUE(decodeFrame(transport_.post(url_, encodeFrame(request), {}, nullptr, {}), response));
    EXPECT_TRUE(response.has_result());
}

TEST_F(CentreRobustnessTest, EndsCleanlyOnSigtermEvenWithAStalledCall)
{
    // The stall setting makes the centre hold the call. The channel's 10 s timeout is well above
    // the 3 s bound checked below, so the call can end in time only because the centre stopped.
    centre_.setSetting("Testing", "Failure", "stall");
    std::thread caller([this] {
        RemoteChannel channel(10s);
        channel.configure(url_, "", "");
        EXPECT_THROW(channel.invoke(kLoginService, "GetSessionCount"), RemoteCallError);
    });
    // Gives the call time to reach the centre before it is stopped.
    std::this_thread::sleep_for(300ms);
    const auto started = std::chrono::steady_clock::now();
    const int status = centre_.stop();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // WIFEXITED fails if the process was ended by a signal rather than exiting on its own, and the
    // exit status must be 0.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CentreRobustnessTest, QueuedDocumentsSurviveARestart)
{
    RemoteChannel channel(10s);
    channel.configure(url_, "", "");
    // Called when the channel needs a session. It logs in with the test account and returns the
    // boolean of the first result parameter.
    channel.setLoginHandler([](RemoteChannel& needing) {
        wire::Request login;
        auto* user = login.add_parameters();
        user->set_name("UserID");
        user->mutable_value()->set_string_value(test::CentreProcess::kLogin);
        auto* password = login.add_parameters();
        password->set_name("Password");
        password->mutable_value()->set_string_value(test::CentreProcess::kPassword);
        return needing.invoke(kLoginService, "Login", login).parameters(0).value().boolean_value();
    });
    // A delay of 600000 ms keeps the ticket from being issued before the restart, so the document
    // has to come back from the queue files.
    centre_.setSetting("Tickets", "DelayMs", "600000");
    wire::Request place;
    auto* body = place.add_parameters();
    body->set_name("DocumentBody");
    body->mutable_value()->set_binary_value("<REPORT_ROOT/>");
    const std::string id = channel.invoke(kReceiveService, "PlaceDocumentToQueue", place).parameters(0).value().string_value();
    EXPECT_EQ(test::readFile(centre_.dataFolder() / "queue" / "documents" / (id + ".doc")), "<REPORT_ROOT/>");
    centre_.stop();
    // Zero delay after the restart lets the ticket for the recovered document come quickly. The
    // channel is reconfigured because the new process reports its own port.
    centre_.setSetting("Tickets", "DelayMs", "0");
    centre_.start();
    channel.configure(centreUrl("127.0.0.1", centre_.port()), "", "");
    wire::Request ask;
    auto* document = ask.add_parameters();
    document->set_name("DocumentID");
    document->mutable_value()->set_string_value(id);
    bool ticketed = false;
    // Polls up to 100 times at 50 ms, about 5 s in all.
    for (int i = 0; i < 100 && !ticketed; ++i) {
        ticketed = channel.invoke(kReceiveService, "CheckHaveTicketOnDocument", ask).parameters(0).value().boolean_value();
        if (!ticketed) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(ticketed);
}

}  // namespace
}  // namespace ovidat::exchange
