// libFuzzer target: the exchange's message frame and envelope decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/MessageFrame.h"
#include "exchange/ServiceContract.pb.h"

// The same bytes are decoded both as a Request and as a Response with a 1 MiB (1 << 20) limit. A
// decoded Request is sized, and a decoded Response is encoded again, so the encoder also sees
// every value the decoder accepts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    ovidat::exchange::wire::Request request;
    if (ovidat::exchange::decodeFrame(frame, request, std::size_t{1} << 20)) (void)request.ByteSizeLong();
    ovidat::exchange::wire::Response response;
    if (ovidat::exchange::decodeFrame(frame, response, std::size_t{1} << 20))
        (void)ovidat::exchange::encodeFrame(response);
    return 0;
}
