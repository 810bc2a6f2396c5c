#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CentreServices.h"
#include "exchange/ServiceContract.pb.h"

// Turns one framed request into one framed answer: decodes the envelope,
// checks the session, runs the operation and encodes its result or the server
// exception. Never throws: malformed input gets an InvalidMessageException.
namespace ovidat::centre {

class RequestHandler {
public:
    explicit RequestHandler(CentreServices& services);

    // The request in a body; nullopt when the body is not a valid frame.
    std::optional<exchange::wire::Request> decode(std::string_view body) const;
    // The answer frame for a decoded request (nullopt: the invalid-message answer).
    std::string answer(const std::optional<exchange::wire::Request>& request);
    std::string handle(std::string_view body) { return answer(decode(body)); }

    // The answer frame carrying a server exception.
    static std::string exceptionFrame(std::string_view className, std::string_view message);

private:
    using Operation = std::function<void(const exchange::wire::Request&, exchange::wire::Result&)>;
    void dispatch(const exchange::wire::Request& request, exchange::wire::Result& result);
    void addReceiveOperations();
    void addTemplateOperations();
    void addDocumentOperations();
    void addApplicationOperations();
    void addLoginOperations();

    CentreServices& services_;
    std::map<std::string, Operation, std::less<>> receive_;
    std::map<std::string, Operation, std::less<>> login_;
};

}  // namespace ovidat::centre
