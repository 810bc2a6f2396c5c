// The reference centre and the channel on loopback:
// - small calls (GetServerUTCTime) from 8 concurrent clients, against a bare
//   cpp-httplib handler that answers the same bytes, in the same run;
// - a 50 MB GetTemplateBodyByID body through the channel, with the growth of
//   the client's peak resident memory (the centre runs in a child process).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "CentreServer.h"
#include "InProcessCentre.h"
#include "SampleDataFolder.h"
#include "exchange/ContractValues.h"
#include "exchange/MessageFrame.h"
#include "exchange/CentreConnection.h"
#include "exchange/ReceiveService.h"
#include "exchange/ServiceNames.h"

namespace {

namespace fs = std::filesystem;
using namespace ovidat;

// Both small-call benchmarks run this many client threads, so the centre and the bare server face
// the same concurrency.
constexpr int kClients = 8;
constexpr const char* kLogin = "bench";
constexpr const char* kPassword = "bench";

fs::path makeDataFolder()
{
    // mkdtemp rewrites the trailing XXXXXX of this array in place, so the array then holds the new
    // folder's name.
    char pattern[] = "/tmp/ovidat-centre-bench-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    // The sample data gets the same login and password that paramsFor later puts into the
    // connection parameters.
    centre::createSampleDataFolder(folder, OVIDAT_TEMPLATE_FOLDER, kLogin, kPassword, centre::HashStrength::Minimal);
    return folder;
}

using bench::InProcessCentre;

// A bare cpp-httplib server answering every POST /bin with the same frame.
struct BareServer {
    httplib::Server server;
    std::string answer;
    int port = 0;
    std::thread thread;

    BareServer()
    {
        // The frame is encoded once, before the handler is registered, so each request only copies
        // ready bytes.
        wire_answer();
        // The factory gives the server a pool of 16 worker threads, twice kClients.
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server.Post("/bin", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(answer, "application/octet-stream");
        });
        // bind_to_any_port picks a free loopback port and returns it. Binding before the thread
        // starts means the port is known when the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks while serving, so it runs on its own thread.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    void wire_answer()
    {
        // One result parameter, named kResultName, holding a default ContractDateTime, framed with
        // encodeFrame.
        exchange::wire::Response response;
        exchange::addParameter(*response.mutable_result()->mutable_parameters(), exchange::kResultName,
                               exchange::dateTimeValue(exchange::ContractDateTime{}));
        answer = exchange::encodeFrame(response);
    }
    ~BareServer()
    {
        // stop makes listen_after_bind return; without it, join would wait forever.
        server.stop();
        thread.join();
    }
};

exchange::TConnectParams paramsFor(int port)
{
    exchange::TConnectParams params;
    params.Host = "127.0.0.1";
    params.Port = port;
    params.Login = kLogin;
    params.Password = kPassword;
    return params;
}

// These are shared by the benchmark threads. Thread 0 creates the server, and the other threads
// spin until the pointer is non-null.
std::atomic<InProcessCentre*> centreInstance = nullptr;
std::atomic<BareServer*> bareInstance = nullptr;

void runSmallCalls(benchmark::State& state, int port)
{
    // Each thread has its own connection, so the threads share only the server.
    exchange::CentreConnection connection({}, nullptr);
    connection.setConnectParams(paramsFor(port));
    // Each iteration is one complete GetServerUTCTime round trip. Items per iteration give calls
    // per second.
    for (auto _ : state) benchmark::DoNotOptimize(connection.ReceiveService().GetServerUTCTime());
    state.SetItemsProcessed(state.iterations());
}

void BM_CentreGetServerUTCTime(benchmark::State& state)
{
    if (state.thread_index() == 0 && centreInstance == nullptr) centreInstance = new InProcessCentre(makeDataFolder());
    // Wait until the first thread has started the centre.
    while (centreInstance == nullptr) std::this_thread::yield();
    runSmallCalls(state, centreInstance.load()->port);
    if (state.thread_index() == 0) {
        delete centreInstance.load();
        centreInstance = nullptr;
    }
}
// UseRealTime reports wall time, because the client threads spend most of a call waiting, which
// their CPU time would not show.
BENCHMARK(BM_CentreGetServerUTCTime)->Threads(kClients)->UseRealTime()->MinTime(3.0);

void BM_BareHttplibSameBytes(benchmark::State& state)
{
    if (state.thread_index() == 0 && bareInstance == nullptr) bareInstance = new BareServer();
    while (bareInstance == nullptr) std::this_thread::yield();
    // The request is encoded once, outside the loop. Each iteration then posts the same bytes, and
    // the bare server answers with its fixed frame.
    exchange::HttpTransport transport;
    const std::string url = exchange::centreUrl("127.0.0.1", bareInstance.load()->port);
    exchange::wire::Request request;
    request.set_service(std::string(exchange::kReceiveService));
    request.set_operation("GetServerUTCTime");
    request.set_session(std::string(32, '0'));
    const std::string body = exchange::encodeFrame(request);
    for (auto _ : state) benchmark::DoNotOptimize(transport.post(url, body, {}, nullptr, {}));
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        delete bareInstance.load();
        bareInstance = nullptr;
    }
}
BENCHMARK(BM_BareHttplibSameBytes)->Threads(kClients)->UseRealTime()->MinTime(3.0);

// A template document of about `bytes` bytes: the sample's description and many rows.
void writeLargeTemplate(const fs::path& file, std::size_t bytes)
{
    // Rows are appended until at least `bytes` characters of rows are written. The last row and
    // the surrounding markup make the file slightly larger than `bytes`.
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEMPLATE_ROOT><TEMPLATE_GSN>"
           "<DESCRIPTION ID_FT=\"9001\" INDEX_FT=\"big\" NAME_FT=\"Большой макет\" ID_PT=\"3\" INDEX_TEMPLATE=\"big\" "
           "VER_NUMBER=\"1\"/><PERIOD_TYPE ID_PT=\"3\" NAME_PT=\"Месячная\"/><ROWS>\n";
    // The fixed seed makes the generated file identical on every run.
    std::mt19937_64 random(42);
    std::size_t written = 0;
    while (written < bytes) {
        const std::string row = "<row ID_DROW=\"" + std::to_string(random() % 100000000) + "\" NAME_DROW=\"Строка " +
                                std::to_string(random() % 1000000) + "\" VALUE=\"" + std::to_string(random()) +
                                "\"/>\n";
        out << row;
        written += row.size();
    }
    out << "</ROWS></TEMPLATE_GSN></TEMPLATE_ROOT>\n";
}

// For a line such as "VmHWM:   123456 kB", substr(6) leaves "   123456 kB". stol skips the spaces
// and stops at " kB", giving 123456. If the line is absent, the function returns 0.
long residentPeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void resetResidentPeak()
{
    // Writing 5 to clear_refs resets the process's peak resident size (VmHWM) to its current
    // resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The centre in a child process, so that only the client's memory is measured.
pid_t startChildCentre(const fs::path& folder, int& port)
{
    // The child binds to port 0, writes the port it got into the pipe and then serves. The
    // parent's blocking read returns only after the bind, so the port it reads is already
    // listening.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        centre::CentreServices services(folder);
        centre::CentreServer server(services, centre::ServerOptions{"127.0.0.1", 0, 4});
        const int bound = server.bind();
        (void)!::write(pipeEnds[1], &bound, sizeof bound);
        ::close(pipeEnds[1]);
        server.run();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    (void)!::read(pipeEnds[0], &port, sizeof port);
    ::close(pipeEnds[0]);
    return child;
}

void BM_Channel50MBTemplateBody(benchmark::State& state)
{
    const fs::path folder = makeDataFolder();
    // 50 << 20 is 52,428,800 bytes.
    constexpr std::size_t kBody = std::size_t{50} << 20;
    // The file name 9001 matches the ID_FT written in the header and the ID requested below.
    writeLargeTemplate(folder / "templates" / "9001.xml", kBody);
    int port = 0;
    const pid_t child = startChildCentre(folder, port);
    exchange::CentreConnection connection({}, nullptr);
    connection.setConnectParams(paramsFor(port));
    // One call before the loop, so opening the connection is not inside any measurement.
    connection.ReceiveService().GetServerUTCTime();
    double growth = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        // After the reset, the peak equals the current resident size, so `before` is the starting
        // point and the later difference is what the call added.
        resetResidentPeak();
        const long before = residentPeakKilobytes();
        const std::string body = connection.ReceiveService().GetTemplateBodyByID(9001);
        size = body.size();
        // VmHWM is in kilobytes; multiplying by 1024 gives bytes. The largest growth of all
        // iterations is kept.
        growth = std::max(growth, static_cast<double>(residentPeakKilobytes() - before) * 1024.0);
    }
    state.counters["body_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_growth_MB"] = growth / (1 << 20);
    // Example: a 52,428,800-byte body with 104,857,600 bytes of growth gives body_MB 50,
    // peak_growth_MB 100 and growth_per_body 2.
    state.counters["growth_per_body"] = growth / static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // The child is killed and reaped before the folder it serves from is removed.
    fs::remove_all(folder);
}
BENCHMARK(BM_Channel50MBTemplateBody)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
